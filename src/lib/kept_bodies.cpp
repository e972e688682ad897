#include "kept_bodies.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

#include "os_error.hpp"
#include "private_folder.hpp"

namespace vintrel {
namespace {

constexpr std::size_t id_length = 32;
constexpr std::string_view file_suffix = ".body";

std::atomic<KeptBodyStore*> shared_store{nullptr};

std::string random_id() {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device source;
    std::string id;
    id.reserve(id_length);
    while (id.size() < id_length) {
        std::uint32_t word = source();
        for (int k = 0; k < 8 && id.size() < id_length; ++k, word >>= 4) id += digits[word & 0xF];
    }
    return id;
}

bool is_kept_file_name(const std::string& name) {
    return name.size() == id_length + file_suffix.size() && name.ends_with(file_suffix) &&
           is_kept_body_id(std::string_view(name).substr(0, id_length));
}

std::string keep_failed(int code) {
    return "cannot keep the response on disk: " + os_error_text(code);
}

}  // namespace

bool is_kept_body_id(std::string_view id) {
    if (id.size() != id_length) return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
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
    if (KeptBodyStore* store = shared_store.load()) store->remove_all();
}

KeptBodyStore::KeptBodyStore(std::filesystem::path folder, std::size_t keep)
    : folder_(std::move(folder)), keep_(keep == 0 ? 1 : keep) {}

std::optional<std::string> KeptBodyStore::open() {
    if (auto failure = make_private_folder(folder_)) return failure;
    remove_all();
    return std::nullopt;
}

void KeptBodyStore::remove_all() {
    const std::lock_guard lock(mutex_);
    ++generation_;
    kept_.clear();
    // Only names of the store's own shape: anything else in the folder is not ours to remove.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (is_kept_file_name(entry.path().filename().string()))
            std::filesystem::remove(entry.path(), error);
    }
}

std::filesystem::path KeptBodyStore::path_of(std::string_view id) const {
    return folder_ / (std::string(id) + std::string(file_suffix));
}

Result<KeptBodyFile> KeptBodyStore::begin() {
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mutex_);
        generation = generation_;
    }
    // A fresh random id cannot meet an existing file but once in a blue moon; O_EXCL makes
    // sure it is never one that was there before.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string id = random_id();
        const int fd =
            ::open(path_of(id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return KeptBodyFile(this, std::move(id), fd, generation);
        if (errno != EEXIST) return Failure{keep_failed(errno)};
    }
    return Failure{keep_failed(EEXIST)};
}

Result<KeptBody> KeptBodyStore::keep_bytes(std::string_view bytes) {
    auto file = begin();
    if (!file.ok()) return Failure{file.error()};
    if (auto failure = file.value().write(bytes)) return Failure{*failure};
    return file.value().finish();
}

bool KeptBodyStore::keep(const std::string& id, std::uint64_t generation) {
    std::deque<std::string> dropped;
    {
        const std::lock_guard lock(mutex_);
        if (generation != generation_) return false;
        kept_.push_back(id);
        while (kept_.size() > keep_) {
            dropped.push_back(std::move(kept_.front()));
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
            if (kept == id) return path_of(id);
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
      generation_(other.generation_) {}

KeptBodyFile& KeptBodyFile::operator=(KeptBodyFile&& other) noexcept {
    if (this != &other) {
        abandon();
        store_ = std::exchange(other.store_, nullptr);
        id_ = std::move(other.id_);
        fd_ = std::exchange(other.fd_, -1);
        bytes_ = other.bytes_;
        generation_ = other.generation_;
    }
    return *this;
}

KeptBodyFile::~KeptBodyFile() { abandon(); }

void KeptBodyFile::abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (store_ != nullptr) std::exchange(store_, nullptr)->discard(id_);
}

std::optional<std::string> KeptBodyFile::write(std::string_view bytes) {
    if (fd_ < 0) return keep_failed(EBADF);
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
    if (!store_->keep(id_, generation_)) {
        abandon();
        return Failure{keep_failed(ECANCELED)};
    }
    store_ = nullptr;
    return KeptBody{id_, bytes_};
}

}  // namespace vintrel
