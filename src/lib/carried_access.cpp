#include "carried_access.hpp"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vintrel {
namespace {

using Attributes = std::map<std::string, std::string>;

// A value read by `call`, which answers the size it needs when given no room; asked again
// where the value grew in between. Nothing on failure, with errno set.
std::optional<std::string> read_sized(const std::function<ssize_t(char*, std::size_t)>& call) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = call(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

// Every extended attribute of the file that the user can list, by name (none on a file
// system without them); nothing where one cannot be read.
std::optional<Attributes> attributes_of(int fd) {
    const auto names =
        read_sized([fd](char* room, std::size_t size) { return ::flistxattr(fd, room, size); });
    if (!names) {
        if (errno == ENOTSUP) return Attributes{};
        return std::nullopt;
    }
    Attributes attributes;
    // The names follow one another, each ended by a NUL.
    for (std::size_t at = 0; at < names->size();) {
        const std::size_t end = std::min(names->find('\0', at), names->size());
        const std::string name = names->substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        const auto value = read_sized([fd, &name](char* room, std::size_t size) {
            return ::fgetxattr(fd, name.c_str(), room, size);
        });
        if (!value) return std::nullopt;
        attributes.emplace(name, *value);
    }
    return attributes;
}

}  // namespace

bool carry_access(int from, const struct stat& from_info, int to) {
    const auto wanted = attributes_of(from);
    if (!wanted) return false;
    // Owners first: a change of owners takes away the set-id bits and capabilities.
    (void)::fchown(to, from_info.st_uid, from_info.st_gid);
    for (const auto& [name, value] : *wanted)
        (void)::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
    // After the access list, whose mask it sets to the mode's group bits as the old one had.
    (void)::fchmod(to, from_info.st_mode & 07777);
    struct stat now {};
    return ::fstat(to, &now) == 0 && now.st_uid == from_info.st_uid &&
           now.st_gid == from_info.st_gid && (now.st_mode & 07777) == (from_info.st_mode & 07777) &&
           attributes_of(to) == wanted;
}

}  // namespace vintrel
