// Who may read and write a file, and where a link leads, after a save by an ordinary user.
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os_error.hpp"
#include "save_file.hpp"
#include "saving_as_user.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::as_user;
using test::in_child;
using test::make_file;
using test::make_folder;
using test::make_link;
using test::names_in;
using test::other;
using test::read_bytes;
using test::team;
using test::third;
using test::user;
using test::user_group;

// One entry of an access list: whom it names (a tag, and a user or group for ACL_USER and
// ACL_GROUP) and what it lets them do (ACL_READ, ACL_WRITE, ACL_EXECUTE).
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);
};

// The value of system.posix_acl_access or _default, as setfacl writes it (entries in the
// order of their tags, then ids; the machine is little-endian as the value is).
std::string acl_value(const std::vector<AclEntry>& entries) {
    std::string value;
    auto put = [&value](auto number) {
        value.append(reinterpret_cast<const char*>(&number), sizeof number);
    };
    put(std::uint32_t{POSIX_ACL_XATTR_VERSION});
    for (const auto& entry : entries) {
        put(entry.tag);
        put(entry.perm);
        put(entry.id);
    }
    return value;
}

void set_attribute(const fs::path& path, const std::string& name, const std::string& value) {
    EXPECT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << path << " " << name << ": " << os_error_text(errno);
}

// Every extended attribute of the file (the access list among them), as the superuser reads
// them.
std::map<std::string, std::string> attributes_of(const fs::path& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    if (length < 0) return {{"<unreadable>", os_error_text(errno)}};
    names.resize(static_cast<std::size_t>(length));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        attributes[name] = value;
    }
    return attributes;
}

// Whether `uid` (with its own group, and `team` besides when `in_team`) may open the file
// with `flags`: "allowed", or the system's reason.
std::string access_of(const fs::path& path, uid_t uid, bool in_team, int flags) {
    const auto answer = in_child([&]() -> std::optional<std::string> {
        const gid_t groups[] = {team};
        if (::setgroups(in_team ? 1 : 0, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            return "<could not become " + std::to_string(uid) + ">";
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0) return os_error_text(errno);
        ::close(fd);
        return std::nullopt;
    });
    return answer.value_or("allowed");
}

struct Access {
    uid_t uid;
    bool in_team;
    int flags;
    std::string answer;
};

class SaveAccess : public test::FolderForSavesAsUser {};

TEST_F(SaveAccess, KeepsWhoMayReadAndWriteTheFileAndItsAttributes) {
    const std::string denied = "Permission denied (os error 13)";
    const auto access_list = acl_value({
        {ACL_USER_OBJ, ACL_READ | ACL_WRITE},
        {ACL_USER, ACL_READ | ACL_WRITE, other},
        {ACL_USER, 0, third},
        {ACL_GROUP_OBJ, ACL_READ},
        {ACL_MASK, ACL_READ | ACL_WRITE},
        {ACL_OTHER, 0},
    });
    // What the folder gives a new file: `other` may read it.
    const auto default_list = acl_value({
        {ACL_USER_OBJ, ACL_READ | ACL_WRITE | ACL_EXECUTE},
        {ACL_USER, ACL_READ | ACL_EXECUTE, other},
        {ACL_GROUP_OBJ, ACL_READ | ACL_EXECUTE},
        {ACL_MASK, ACL_READ | ACL_EXECUTE},
        {ACL_OTHER, ACL_READ | ACL_EXECUTE},
    });
    const struct {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& file)> arrange;
        std::vector<Access> accesses;
        // Whether a new file took the name (or the old one was written in place).
        bool replaced;
    } cases[] = {
        {"a 0640 file whose access list denies a member of its group",
         [&](const fs::path& folder, const fs::path& file) {
             make_folder(folder, user, user_group, 0755);
             make_file(file, "old", user, team, 0640);
             set_attribute(file, "system.posix_acl_access", access_list);
         },
         {{third, true, O_RDONLY, denied},
          {other, false, O_WRONLY, "allowed"},
          {other, false, O_RDONLY, "allowed"}},
         true},
        {"a file with a user attribute",
         [](const fs::path& folder, const fs::path& file) {
             make_folder(folder, user, user_group, 0755);
             make_file(file, "old", user, user_group, 0644);
             set_attribute(file, "user.origin", "mail");
         },
         {},
         true},
        {"a file the user may write but not read, with a user attribute",
         [](const fs::path& folder, const fs::path& file) {
             make_folder(folder, user, user_group, 0755);
             make_file(file, "old", user, user_group, 0200);
             set_attribute(file, "user.origin", "mail");
         },
         {},
         false},
        {"a file without an access list, in a folder with a default one",
         [&](const fs::path& folder, const fs::path& file) {
             make_folder(folder, user, user_group, 0755);
             make_file(file, "old", user, user_group, 0640);
             set_attribute(folder, "system.posix_acl_default", default_list);
         },
         {{other, false, O_RDONLY, denied}},
         false},
        // What worked before keeps working: a plain file is replaced by a new one.
        {"a plain file in a plain folder",
         [](const fs::path& folder, const fs::path& file) {
             make_folder(folder, user, user_group, 0755);
             make_file(file, "old", user, user_group, 0640);
         },
         {{other, false, O_RDONLY, denied}},
         true},
    };
    int number = 0;
    for (const auto& c : cases) {
        const fs::path folder = folder_ / std::to_string(++number);
        const fs::path file = folder / "data.json";
        c.arrange(folder, file);
        const auto attributes = attributes_of(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0) << c.what;

        const std::string path = file.string();
        EXPECT_EQ(as_user([&path] { return save_file(path, "new"); }), std::nullopt) << c.what;

        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0) << c.what;
        EXPECT_EQ(read_bytes(file), "new") << c.what;
        EXPECT_EQ(attributes_of(file), attributes) << c.what << ": its attributes";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": its mode";
        EXPECT_EQ(after.st_gid, before.st_gid) << c.what << ": its group";
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << c.what << ": replaced or not";
        for (const auto& a : c.accesses)
            EXPECT_EQ(access_of(file, a.uid, a.in_team, a.flags), a.answer)
                << c.what << ": user " << a.uid << (a.flags == O_RDONLY ? " reads" : " writes");
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"data.json"}) << c.what;
    }
}

// A link planted in a shared sticky folder (as /tmp) by another user is not followed, as the
// kernel refuses with fs.protected_symlinks = 1, whatever the setting here.
TEST_F(SaveAccess, FollowsNoLinkAnotherUserPlantedInAStickyWorldWritableFolder) {
    // Folders the link may be in.
    struct Folder {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Folder sticky_shared{0, 0, 01777};
    const Folder others_sticky_shared{other, other, 01777};
    const Folder others{other, other, 0755};
    const Folder shared{0, 0, 0777};
    const Folder sticky_team{0, team, 01770};
    const struct {
        const char* what;
        // The folder the link is in, and whose the link is.
        Folder folder;
        uid_t link_owner;
        // The name in the user's folder it leads to: their file, or one not there yet.
        std::string leads_to;
        // Saved through the user's own link in their folder, which leads to the planted one.
        bool through_own_link;
        bool followed;
    } cases[] = {
        {"another user's link to the user's file, in a sticky world-writable folder", sticky_shared,
         other, "notes.txt", false, false},
        {"another user's link to no file yet, there", sticky_shared, other, "new.txt", false,
         false},
        {"the user's own link leading to another user's link there", sticky_shared, other,
         "notes.txt", true, false},
        // Followed, as the kernel follows them.
        {"the user's own link there", sticky_shared, user, "notes.txt", false, true},
        {"the folder owner's link there", others_sticky_shared, other, "notes.txt", false, true},
        {"another user's link in their own folder", others, other, "notes.txt", false, true},
        {"another user's link to no file yet, in their own folder", others, other, "new.txt", false,
         true},
        {"another user's link in a world-writable folder without the sticky bit", shared, other,
         "notes.txt", false, true},
        {"another user's link in a sticky folder only its group may write", sticky_team, other,
         "notes.txt", false, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        const fs::path folder = folder_ / std::to_string(++number);
        const fs::path home = folder / "home";
        make_folder(folder, 0, 0, 0755);
        make_folder(home, user, user_group, 0755);
        make_file(home / "notes.txt", "mine", user, user_group, 0644);
        make_folder(folder / "shared", c.folder.uid, c.folder.gid, c.folder.mode);
        make_link(folder / "shared" / "export.csv", "../home/" + c.leads_to, c.link_owner);
        fs::path path = folder / "shared" / "export.csv";
        if (c.through_own_link) {
            path = home / "export.csv";
            make_link(path, "../shared/export.csv", user);
        }
        std::vector<std::string> home_after = names_in(home);
        if (c.followed && c.leads_to == "new.txt") {
            home_after.emplace_back("new.txt");
            std::sort(home_after.begin(), home_after.end());
        }

        const std::string text = path.string();
        const auto answer = as_user([&text] { return save_file(text, "new"); });
        EXPECT_EQ(answer.value_or("<saved>"),
                  c.followed ? "<saved>"
                             : "Failed to write " + text + ": Permission denied (os error 13)")
            << c.what;
        EXPECT_EQ(read_bytes(home / "notes.txt"),
                  c.followed && c.leads_to == "notes.txt" ? "new" : "mine")
            << c.what;
        EXPECT_EQ(names_in(home), home_after) << c.what << ": names came or went";
        EXPECT_TRUE(fs::is_symlink(folder / "shared" / "export.csv")) << c.what;
    }
}

}  // namespace
}  // namespace vintrel
