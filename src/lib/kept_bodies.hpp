#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "file_descriptor.hpp"
#include "result.hpp"

namespace vintrel {

// The largest response body kept aside on disk when it is over the reply bound: beyond it
// the exchange fails as a body over the reply bound once did.
inline constexpr std::size_t max_kept_body = std::size_t{2} << 30;

// How many kept bodies stay on disk; the oldest goes when a newer one is kept.
inline constexpr std::size_t kept_body_count = 4;

// The most all kept bodies and bodies still being read take on disk together.
inline constexpr std::uint64_t max_kept_total = std::uint64_t{2} << 30;

// What a kept body must leave free on the disk, so that the rest of the system can still write.
inline constexpr std::uint64_t kept_disk_margin = std::uint64_t{1} << 30;

struct KeptStoreBounds {
    std::size_t keep = kept_body_count;
    std::uint64_t total = max_kept_total;
    std::uint64_t disk_margin = kept_disk_margin;
};

// A body that was kept aside: the page saves it by its id.
struct KeptBody {
    std::string id;
    std::uint64_t bytes = 0;
};

class KeptBodyFile;

// Response bodies too large for the reply, each in a file of its own (mode 0600, named by a
// random id, never by anything the server sent). Each running program has a folder of its own
// inside the shared one, for the user alone and locked while the program lives; a folder whose
// lock is free was left by a program that ended without clearing it, and is cleared when a
// store opens. Only the newest few bodies stay, and all of them together within a bound and
// the room on the disk. Safe to use from any thread.
class KeptBodyStore {
  public:
    // The program's store, once the shell has opened it; before that (and in the tests that
    // never open it) none, and a body over the reply bound is refused.
    static KeptBodyStore* shared();
    // Makes the folder private and opens the shared store in it; a failure leaves none.
    static std::optional<std::string> open_shared(const std::filesystem::path& folder);
    // At normal exit: removes every kept file and the program's own folder.
    static void close_shared();

    explicit KeptBodyStore(std::filesystem::path shared_folder, KeptStoreBounds bounds = {});
    KeptBodyStore(const KeptBodyStore&) = delete;
    KeptBodyStore& operator=(const KeptBodyStore&) = delete;
    KeptBodyStore(KeptBodyStore&&) = delete;
    KeptBodyStore& operator=(KeptBodyStore&&) = delete;
    ~KeptBodyStore();

    // Makes the shared folder (0700), clears the folders no live program holds, and makes and
    // locks this store's own. Returns the failure text.
    std::optional<std::string> open();
    // Removes every kept file; bodies still being written are removed when they end.
    void remove_all();
    // Removes every kept file and the store's own folder; nothing is kept after.
    void close();

    // A new, empty file for a body being read; `expected` bytes, when announced, must fit.
    Result<KeptBodyFile> begin(std::uint64_t expected = 0);
    // Keeps the bytes as a body of their own.
    Result<KeptBody> keep_bytes(std::string_view bytes);

    // The file of a kept body. Ids are checked strictly: a malformed or unknown one fails.
    Result<std::filesystem::path> file_of(std::string_view id) const;

    // The store's own folder, once open.
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  private:
    friend class KeptBodyFile;
    // False when the store was emptied since the file began.
    bool keep(const std::string& id, std::uint64_t bytes, std::uint64_t generation);
    void discard(const std::string& id) const;
    // Counts `bytes` more on disk, or says why they do not fit.
    std::optional<std::string> reserve(std::uint64_t bytes);
    void release(std::uint64_t bytes);
    // Why `bytes` more do not fit; guarded by mutex_.
    std::optional<std::string> no_room_for(std::uint64_t bytes, bool check_disk) const;
    void remove_kept_files();
    [[nodiscard]] std::filesystem::path path_of(std::string_view id) const;

    std::filesystem::path shared_folder_;
    KeptStoreBounds bounds_;
    FileDescriptor lock_;  // the own folder, locked while the store is open
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::deque<KeptBody> kept_;           // oldest first; guarded by mutex_
    std::uint64_t generation_ = 0;        // guarded by mutex_; remove_all() moves it on
    std::uint64_t used_ = 0;              // kept and being written; guarded by mutex_
    std::uint64_t until_disk_check_ = 0;  // guarded by mutex_
    bool closed_ = false;                 // guarded by mutex_
};

// One body being written into the store. Removed unless finish() succeeds.
class KeptBodyFile {
  public:
    KeptBodyFile(KeptBodyFile&& other) noexcept;
    KeptBodyFile& operator=(KeptBodyFile&& other) noexcept;
    KeptBodyFile(const KeptBodyFile&) = delete;
    KeptBodyFile& operator=(const KeptBodyFile&) = delete;
    ~KeptBodyFile();

    // Appends the bytes; the failure text names the system's reason.
    std::optional<std::string> write(std::string_view bytes);
    [[nodiscard]] std::uint64_t bytes() const { return bytes_; }
    // Closes the file and counts it as kept.
    Result<KeptBody> finish();

  private:
    friend class KeptBodyStore;
    KeptBodyFile(KeptBodyStore* store, std::string id, int fd, std::uint64_t generation);
    void abandon();

    KeptBodyStore* store_ = nullptr;
    std::string id_;
    int fd_ = -1;
    std::uint64_t bytes_ = 0;
    std::uint64_t reserved_ = 0;
    std::uint64_t generation_ = 0;
};

// True for text of the shape the store gives its ids.
bool is_kept_body_id(std::string_view id);

// Why `id` names no kept body: malformed, or not (or no longer) kept.
std::string kept_body_id_failure(std::string_view id);

}  // namespace vintrel
