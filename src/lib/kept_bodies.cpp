#include "kept_bodies.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "os_error.hpp"
#include "private_folder.hpp"
#include "random_id.hpp"
#include "reply_limit.hpp"

namespace vintrel {
namespace {

constexpr std::size_t id_length = 32;
constexpr std::string_view file_suffix = ".body";

std::atomic<KeptBodyStore*> shared_store{nullptr};

bool is_kept_file_name(std::string_view name) {
    return name.size() == id_length + file_suffix.size() && name.ends_with(file_suffix) &&
           is_kept_body_id(name.substr(0, id_length));
}

std::string keep_failed(int code) {
    return "cannot keep the response on disk: " + os_error_text(code);
}

// How often, in bytes written, the free room on the disk is asked again.
constexpr std::uint64_t disk_check_step = std::uint64_t{8} << 20;

// False where the lock is held elsewhere or the file system has none.
bool lock_now(int fd, int operation) {
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The names in the folder open as `folder_fd` that `wanted` accepts.
std::vector<std::string> names_in(int folder_fd, bool (*wanted)(std::string_view)) {
    std::vector<std::string> names;
    const int fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return names;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return names;
    }
    ::rewinddir(folder);  // the copy shares its position with every earlier reading
    while (const dirent* entry = ::readdir(folder)) {
        if (wanted(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// Only names of the store's own shape: anything else in the folder is not ours to remove.
void remove_kept_names(int folder_fd) {
    for (const auto& name : names_in(folder_fd, is_kept_file_name))
        ::unlinkat(folder_fd, name.c_str(), 0);
}

// Clears the folders of programs that ended without clearing them (their lock is free), and
// bodies an earlier version kept in the shared folder itself.
void clear_unheld_folders(int shared_fd) {
    remove_kept_names(shared_fd);
    // Programs' own folders are named as bodies are, without the suffix.
    for (const auto& name : names_in(shared_fd, is_kept_body_id)) {
        const FileDescriptor folder(
            ::openat(shared_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid() || !lock_now(folder.get(), LOCK_EX | LOCK_NB)) continue;
        remove_kept_names(folder.get());
        ::unlinkat(shared_fd, name.c_str(), AT_REMOVEDIR);
    }
}

}  // namespace

bool is_kept_body_id(std::string_view id) {
    if (id.size() != id_length) return false;
    return std::ranges::all_of(
        id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string kept_body_id_failure(std::string_view id) {
    if (!is_kept_body_id(id)) return "malformed response id";
    return "the response is no longer kept; send the request again to save it";
}

KeptBodyStore* KeptBodyStore::shared() { return shared_store.load(); }

std::optional<std::string> KeptBodyStore::open_shared(const std::filesystem::path& folder) {
    // Never destroyed: transfers may still write into it while the process exits.
    auto* store = new KeptBodyStore(folder);
    if (auto failure = store->open()) {
        delete store;
        return failure;
    }
    delete shared_store.exchange(store);
    return std::nullopt;
}

void KeptBodyStore::close_shared() {
    if (KeptBodyStore* store = shared_store.load()) store->close();
}

KeptBodyStore::KeptBodyStore(std::filesystem::path shared_folder, KeptStoreBounds bounds)
    : shared_folder_(std::move(shared_folder)), bounds_(bounds) {
    if (bounds_.keep == 0) bounds_.keep = 1;
}

KeptBodyStore::~KeptBodyStore() { close(); }

std::optional<std::string> KeptBodyStore::open() {
    auto shared = open_private_folder(shared_folder_);
    if (!shared.ok()) return shared.error();
    // Clearing and making a folder happen under the shared folder's lock, so that a folder
    // is never cleared between its making and its locking. Where the file system has no locks,
    // nothing of another program is cleared.
    const int shared_fd = shared.value().get();
    const bool shared_locked = lock_now(shared_fd, LOCK_EX);
    if (shared_locked) clear_unheld_folders(shared_fd);
    std::optional<std::string> failure;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string name = random_hex_id();
        if (::mkdirat(shared_fd, name.c_str(), 0700) != 0) {
            const int code = errno;
            failure = keep_failed(code);
            if (code == EEXIST) continue;
            break;
        }
        FileDescriptor own(
            ::openat(shared_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!own.valid()) {
            failure = keep_failed(errno);
            break;
        }
        lock_now(own.get(), LOCK_EX | LOCK_NB);
        const std::lock_guard lock(mutex_);
        lock_ = std::move(own);
        folder_ = shared_folder_ / name;
        closed_ = false;
        failure.reset();
        break;
    }
    if (shared_locked) ::flock(shared_fd, LOCK_UN);
    return failure;
}

void KeptBodyStore::remove_all() {
    const std::lock_guard lock(mutex_);
    remove_kept_files();
}

void KeptBodyStore::remove_kept_files() {
    ++generation_;
    for (const auto& kept : kept_) used_ -= kept.bytes;
    kept_.clear();
    if (!lock_.valid()) return;
    remove_kept_names(lock_.get());
}

void KeptBodyStore::close() {
    const std::lock_guard lock(mutex_);
    remove_kept_files();
    closed_ = true;
    if (!lock_.valid()) return;
    // A body still being written keeps the folder until it ends; the next program to open
    // clears what is left then.
    ::rmdir(folder_.c_str());
    lock_.reset();
}

std::filesystem::path KeptBodyStore::path_of(std::string_view id) const {
    return folder_ / (std::string(id) + std::string(file_suffix));
}

std::optional<std::string> KeptBodyStore::no_room_for(std::uint64_t bytes, bool check_disk) const {
    if (closed_ || !lock_.valid()) return keep_failed(ECANCELED);
    if (bytes > bounds_.total || used_ > bounds_.total - bytes)
        return "cannot keep the response on disk: the kept responses would pass " +
               megabytes(bounds_.total) + ", the most this program keeps";
    if (!check_disk) return std::nullopt;
    struct statvfs disk {};
    if (::fstatvfs(lock_.get(), &disk) != 0) return std::nullopt;  // unknown: the write tells
    const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
    if (free < bounds_.disk_margin || free - bounds_.disk_margin < bytes)
        return "cannot keep the response on disk: it would leave less than " +
               megabytes(bounds_.disk_margin) + " free on the disk";
    return std::nullopt;
}

std::optional<std::string> KeptBodyStore::reserve(std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    // The disk is asked again after every few megabytes written, not for every piece.
    const bool check_disk = bytes >= until_disk_check_;
    if (auto failure = no_room_for(bytes, check_disk)) return failure;
    until_disk_check_ = check_disk ? disk_check_step : until_disk_check_ - bytes;
    used_ += bytes;
    return std::nullopt;
}

void KeptBodyStore::release(std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    used_ -= std::min(used_, bytes);
}

Result<KeptBodyFile> KeptBodyStore::begin(std::uint64_t expected) {
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mutex_);
        if (auto failure = no_room_for(expected, true)) return Failure{*failure};
        generation = generation_;
    }
    // A fresh random id cannot meet an existing file but once in a blue moon; O_EXCL makes
    // sure it is never one that was there before.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string id = random_hex_id();
        const int fd =
            ::open(path_of(id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return KeptBodyFile(this, std::move(id), fd, generation);
        if (errno != EEXIST) return Failure{keep_failed(errno)};
    }
    return Failure{keep_failed(EEXIST)};
}

Result<KeptBody> KeptBodyStore::keep_bytes(std::string_view bytes) {
    auto file = begin(bytes.size());
    if (!file.ok()) return Failure{file.error()};
    if (auto failure = file.value().write(bytes)) return Failure{*failure};
    return file.value().finish();
}

bool KeptBodyStore::keep(const std::string& id, std::uint64_t bytes, std::uint64_t generation) {
    std::deque<std::string> dropped;
    {
        const std::lock_guard lock(mutex_);
        if (generation != generation_) return false;
        kept_.push_back(KeptBody{id, bytes});
        while (kept_.size() > bounds_.keep) {
            used_ -= kept_.front().bytes;
            dropped.push_back(std::move(kept_.front().id));
            kept_.pop_front();
        }
    }
    for (const auto& old : dropped) discard(old);
    return true;
}

void KeptBodyStore::discard(const std::string& id) const {
    std::error_code error;
    std::filesystem::remove(path_of(id), error);
}

Result<std::filesystem::path> KeptBodyStore::file_of(std::string_view id) const {
    if (is_kept_body_id(id)) {
        const std::lock_guard lock(mutex_);
        for (const auto& kept : kept_) {
            if (kept.id == id) return path_of(id);
        }
    }
    return Failure{kept_body_id_failure(id)};
}

KeptBodyFile::KeptBodyFile(KeptBodyStore* store, std::string id, int fd, std::uint64_t generation)
    : store_(store), id_(std::move(id)), fd_(fd), generation_(generation) {}

KeptBodyFile::KeptBodyFile(KeptBodyFile&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      id_(std::move(other.id_)),
      fd_(std::exchange(other.fd_, -1)),
      bytes_(other.bytes_),
      reserved_(std::exchange(other.reserved_, 0)),
      generation_(other.generation_) {}

KeptBodyFile& KeptBodyFile::operator=(KeptBodyFile&& other) noexcept {
    if (this != &other) {
        abandon();
        store_ = std::exchange(other.store_, nullptr);
        id_ = std::move(other.id_);
        fd_ = std::exchange(other.fd_, -1);
        bytes_ = other.bytes_;
        reserved_ = std::exchange(other.reserved_, 0);
        generation_ = other.generation_;
    }
    return *this;
}

KeptBodyFile::~KeptBodyFile() { abandon(); }

void KeptBodyFile::abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (store_ == nullptr) return;
    KeptBodyStore* store = std::exchange(store_, nullptr);
    store->discard(id_);
    store->release(std::exchange(reserved_, 0));
}

std::optional<std::string> KeptBodyFile::write(std::string_view bytes) {
    if (fd_ < 0 || store_ == nullptr) return keep_failed(EBADF);
    if (auto failure = store_->reserve(bytes.size())) return failure;
    reserved_ += bytes.size();
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return keep_failed(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        bytes_ += static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

Result<KeptBody> KeptBodyFile::finish() {
    if (fd_ < 0 || store_ == nullptr) return Failure{keep_failed(EBADF)};
    // A late write error (a full disk on a network file system) shows only at close.
    if (::close(std::exchange(fd_, -1)) != 0) {
        const int code = errno;
        abandon();
        return Failure{keep_failed(code)};
    }
    // Not kept when the store was emptied (the program is ending) while the body was read.
    if (!store_->keep(id_, reserved_, generation_)) {
        abandon();
        return Failure{keep_failed(ECANCELED)};
    }
    store_ = nullptr;
    reserved_ = 0;
    return KeptBody{id_, bytes_};
}

}  // namespace vintrel
