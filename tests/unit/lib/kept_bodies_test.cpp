/*
 * Tests the store that keeps large response bodies on disk, and the code that uses it. Each test
 * gets a fresh root under the temp folder. A KeptBodyStore opened on root/cache/kept-replies
 * creates its own id-named subfolder there. It writes bodies whole with keep_bytes or streamed
 * through begin/write/finish, and hands files back by id with file_of. The tests cover file modes,
 * cleanup of stale and unfinished files, the count, total and free-disk bounds, and
 * save_kept_body's id checks and copying. Through KeptReplies they also cover how api_request
 * passes bodies over the reply bound to the store.
 */
#include "kept_bodies.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "api_request.hpp"
#include "command_runner.hpp"
#include "disk_of_its_own.hpp"
#include "raw_http_server.hpp"
#include "save_file.hpp"
#include "save_kept_body.hpp"
#include "saving_as_user.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::failure_text;
using test::names_in;
using test::RawHttpServer;
using test::RawRequest;
using test::read_bytes;

// Replaces any earlier content. The temporary stream closes at the end of the statement.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns only the permission bits, so values like 0600 compare without the file-type bits. A
// failed stat fails the test and yields 0.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777U;
}

// Every byte value, so that a kept file is seen to hold the body exactly as sent.
std::string all_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // 7 is odd, so (i*7+3) mod 256 covers all 256 values in every 256 bytes. For example, i=0
    // gives 3, i=1 gives 10, i=36 gives 255 and i=37 gives 6.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

class KeptBodies : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid and the test name keep roots apart between tests and between concurrent runs.
        // Removing first clears anything an earlier run left.
        root_ = fs::temp_directory_path() /
                ("vintrel-kept-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Not created here. open() makes it, and the first test checks that it ends up 0700.
    fs::path folder() const { return root_ / "cache" / "kept-replies"; }
    fs::path root_;
};

TEST_F(KeptBodies, KeepsOnlyTheNewestInPrivateFiles) {
    // keep=2 limits how many bodies are held, so the first of three is dropped.
    KeptBodyStore store(folder(), {.keep = 2});
    // open() yields a false value on success, as every ASSERT_FALSE around it requires.
    ASSERT_FALSE(store.open());
    EXPECT_EQ(mode_of(folder()), 0700U);
    EXPECT_EQ(mode_of(store.folder()), 0700U);
    std::vector<KeptBody> kept;
    for (const char* text : {"first", "second", "third"}) {
        auto body = store.keep_bytes(text);
        ASSERT_TRUE(body.ok()) << body.error();
        kept.push_back(body.value());
    }
    // The size is counted in body bytes: "third" is 5.
    EXPECT_EQ(kept[2].bytes, 5U);
    EXPECT_TRUE(is_kept_body_id(kept[2].id));
    EXPECT_NE(kept[1].id, kept[2].id);

    auto gone = store.file_of(kept[0].id);
    ASSERT_FALSE(gone.ok());
    // A dropped id gets a text telling the user to send the request again.
    EXPECT_EQ(gone.error(), "the response is no longer kept; send the request again to save it");
    // Only the two newest files remain, each named id + ".body". min and max put them in the
    // sorted order the comparison expects.
    EXPECT_EQ(names_in(store.folder()), (std::vector<std::string>{
                                            std::min(kept[1].id, kept[2].id) + ".body",
                                            std::max(kept[1].id, kept[2].id) + ".body",
                                        }));
    for (int i : {1, 2}) {
        auto file = store.file_of(kept[i].id);
        ASSERT_TRUE(file.ok());
        // Each kept file is private to its owner and sits inside a private folder.
        EXPECT_EQ(mode_of(file.value()), 0600U);
    }
    EXPECT_EQ(read_bytes(store.file_of(kept[2].id).value()), "third");
}

TEST_F(KeptBodies, OpeningAndClosingRemoveKeptFilesAndNothingElse) {
    // Left by a program that was killed: its folder is no longer locked.
    const std::string stale = "00112233445566778899aabbccddeeff";
    // The stale folder has the same shape as an id: 32 lowercase hex characters.
    fs::create_directories(folder() / stale);
    write_bytes(folder() / stale / (stale + ".body"), "left by an earlier run");
    write_bytes(folder() / (stale + ".body"), "left by an earlier version");
    write_bytes(folder() / "notes.txt", "not ours");
    // Opening deletes the stale folder and the loose .body file but leaves notes.txt, whose name
    // is not an id.
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    const std::string own = store.folder().filename().string();
    EXPECT_TRUE(is_kept_body_id(own)) << own;
    EXPECT_EQ(names_in(folder()),
              (std::vector<std::string>{std::min(own, std::string("notes.txt")),
                                        std::max(own, std::string("notes.txt"))}));
    EXPECT_FALSE(store.file_of(stale).ok()) << "a file from an earlier run is never offered";

    auto body = store.keep_bytes("x");
    ASSERT_TRUE(body.ok());
    // remove_all empties the store's own folder while the store stays open, so a later keep_bytes
    // still succeeds.
    store.remove_all();
    EXPECT_TRUE(names_in(store.folder()).empty());
    EXPECT_FALSE(store.file_of(body.value().id).ok());
    ASSERT_TRUE(store.keep_bytes("y").ok());
    // close removes the store's folder along with its bodies. After that, nothing more is
    // accepted.
    store.close();
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"notes.txt"});
    EXPECT_FALSE(store.keep_bytes("z").ok()) << "nothing is kept once closed";
}

TEST_F(KeptBodies, AProgramStartingOrEndingLeavesAnotherRunningProgramsBodies) {
    // Two stores over one parent stand for two running copies of the program. Each uses its own
    // subfolder, so opening the second must not treat the first's folder as stale.
    KeptBodyStore first(folder());
    ASSERT_FALSE(first.open());
    auto body = first.keep_bytes("the first program's");
    ASSERT_TRUE(body.ok());
    {
        KeptBodyStore second(folder());
        ASSERT_FALSE(second.open());
        EXPECT_NE(second.folder(), first.folder());
        ASSERT_TRUE(second.keep_bytes("the second program's").ok());
        EXPECT_FALSE(second.file_of(body.value().id).ok()) << "nor are they offered to it";
        second.close();
        // Closing the second store removes only its own folder.
        EXPECT_FALSE(fs::exists(second.folder()));
    }  // and the second store's end
    const fs::path target = root_ / "saved";
    // nullopt means the save succeeded, so the first store's body was still there to copy.
    EXPECT_EQ(save_kept_body(&first, body.value().id, target.string()), std::nullopt);
    EXPECT_EQ(read_bytes(target), "the first program's");
}

TEST_F(KeptBodies, AllBodiesTogetherStayWithinTheBoundAndTheNewestFails) {
    // total=100 limits the bytes of all bodies together, including one still being streamed.
    KeptBodyStore store(folder(), {.total = 100});
    ASSERT_FALSE(store.open());
    auto older = store.keep_bytes(std::string(60, 'a'));
    ASSERT_TRUE(older.ok()) << older.error();
    const std::string over =
        "cannot keep the response on disk: the kept responses would pass 1 MB, the most this "
        "program keeps";
    {
        auto streaming = store.begin();
        ASSERT_TRUE(streaming.ok());
        // write returns nothing on success. The 30 streamed bytes bring the total to 60 + 30 = 90.
        ASSERT_FALSE(streaming.value().write(std::string(30, 'b')));
        auto newest = store.keep_bytes(std::string(20, 'c'));
        // 90 + 20 = 110 passes 100, so the newest body is the one refused and the older ones stay.
        ASSERT_FALSE(newest.ok());
        EXPECT_EQ(newest.error(), over);
        // 11 more streamed bytes would make 101, one over the bound.
        EXPECT_EQ(streaming.value().write(std::string(11, 'b')).value_or("<none>"), over)
            << "nor does a body being read grow past it";
        // A size given to begin is checked at once: 60 held, 30 streamed and 41 announced pass 100
        // before any byte is written.
        auto announced = store.begin(41);
        ASSERT_FALSE(announced.ok());
        EXPECT_EQ(announced.error(), over) << "refused before its first byte";
        // The two files are the older body and the streamed one; the refused bodies left none.
        EXPECT_EQ(names_in(store.folder()).size(), 2U) << "a refused body leaves no file";
    }
    EXPECT_EQ(read_bytes(store.file_of(older.value().id).value()), std::string(60, 'a'));
    // A body that ends unkept gives its room back, and so does one the newer ones push out.
    EXPECT_TRUE(store.keep_bytes(std::string(40, 'd')).ok());
    // Once the streamed body ends at the scope, 60 + 40 = 100 fits, so reaching the bound exactly
    // is allowed. With keep=1, each new body pushes out the one before. 60, 30, 60 and 40 all fit
    // only because a pushed-out body's bytes are given back; otherwise the third would make 150.
    KeptBodyStore fewer(root_ / "fewer", {.keep = 1, .total = 100});
    ASSERT_FALSE(fewer.open());
    for (const std::size_t size : {60, 30, 60, 40})
        EXPECT_TRUE(fewer.keep_bytes(std::string(size, 'e')).ok()) << size;

    // The disk keeps room for the rest of the system.
    KeptBodyStore cramped(root_ / "cramped", {.disk_margin = std::uint64_t{1} << 50});
    // A margin of 2^50 bytes, which the text shows as 2^30 = 1073741824 MB, is more than the disk
    // has free. So even one byte is refused and no file is left.
    ASSERT_FALSE(cramped.open());
    auto refused = cramped.keep_bytes("x");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "cannot keep the response on disk: it would leave less than 1073741824 MB free on "
              "the disk");
    EXPECT_TRUE(names_in(cramped.folder()).empty());
}

TEST_F(KeptBodies, AFileNotFinishedIsRemoved) {
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    {
        // A body that is begun and written but never finished.
        auto file = store.begin();
        ASSERT_TRUE(file.ok());
        ASSERT_FALSE(file.value().write("part of a body"));
        EXPECT_EQ(names_in(store.folder()).size(), 1U);
    }
    // Destroying the unfinished writer removed its file.
    EXPECT_TRUE(names_in(store.folder()).empty());

    // Emptied while a body was read (the program ending): the body is not kept.
    auto late = store.begin();
    ASSERT_TRUE(late.ok());
    // The store is emptied while a body is still being written, as happens when the program ends.
    // finish then fails and nothing is left.
    store.remove_all();
    EXPECT_FALSE(late.value().finish().ok());
    EXPECT_TRUE(names_in(store.folder()).empty());
}

TEST_F(KeptBodies, SavesTheKeptBytesAndChecksIdsStrictly) {
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    // 3 MiB covering every byte value, so the copy is checked byte for byte.
    const std::string bytes = all_bytes(3 << 20);
    auto body = store.keep_bytes(bytes);
    ASSERT_TRUE(body.ok());
    const std::string id = body.value().id;

    const fs::path target = root_ / "saved response.json";
    // The target is longer than the body, so a copy that only overwrote it would leave 2 MiB of
    // 'x' at the end.
    write_bytes(target, std::string(5 << 20, 'x'));  // replaced, not merely overwritten
    EXPECT_EQ(save_kept_body(&store, id, target.string()), std::nullopt);
    EXPECT_EQ(read_bytes(target), bytes);
    // No temporary file is left beside the target.
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"cache", "saved response.json"}));

    const std::string malformed = "Failed to save the response: malformed response id";
    const std::string unknown =
        "Failed to save the response: the response is no longer kept; send the request again to "
        "save it";
    // A well-formed id is 32 lowercase hex characters. Path-like, suffixed, short, long, uppercase
    // and NUL- or slash-bearing ids are refused as malformed. A well-formed but unknown id, or a
    // missing store, gets the no-longer-kept text instead.
    const struct {
        std::string id;
        const KeptBodyStore* store;
        std::string text;
    } cases[] = {
        {"", &store, malformed},
        {"../../../etc/passwd", &store, malformed},
        {id + ".body", &store, malformed},
        {id.substr(1), &store, malformed},
        {id + "0", &store, malformed},
        {"0123456789ABCDEF0123456789ABCDEF", &store, malformed},
        {id.substr(0, 31) + std::string(1, '\0'), &store, malformed},
        {"/" + id.substr(1), &store, malformed},
        {"ffffffffffffffffffffffffffffffff", &store, unknown},
        {id, nullptr, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(save_kept_body(c.store, c.id, (root_ / "other").string()), c.text) << c.id;
    // None of the refused saves created the target.
    EXPECT_FALSE(fs::exists(root_ / "other"));

    // A path containing a NUL is refused with the same text save_file gives.
    EXPECT_EQ(save_kept_body(&store, id, (root_ / "a").string() + std::string(1, '\0') + "b"),
              "Failed to write " + (root_ / "a").string() + std::string(1, '\0') +
                  "b: file name contained an unexpected NUL byte")
        << "as save_file refuses it";
    const fs::path pipe = root_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Saving onto a directory fails with the system's error text and code.
    EXPECT_EQ(save_kept_body(&store, id, (root_ / "cache").string()),
              "Failed to write " + (root_ / "cache").string() + ": Is a directory (os error 21)");
    // A FIFO is refused as not a regular file and left in place.
    EXPECT_EQ(save_kept_body(&store, id, pipe.string()),
              "Failed to write " + pipe.string() + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(pipe)) << "never replaced by a file";
    fs::remove(pipe);
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"cache", "saved response.json"}))
        << "a failed copy leaves nothing behind";
}

TEST_F(KeptBodies, SavingOverAFileKeepsItsModeAndWritesThroughALinkAsSaveFileDoes) {
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    const std::string id = store.keep_bytes("kept").value().id;
    const fs::path real = root_ / "real" / "data.json";
    // Each case gives the path saved to, what it links to, where the bytes must land, and the
    // file's mode beforehand. A mode of 0 means no file exists there yet.
    const struct {
        const char* what;
        fs::path path;
        std::optional<fs::path> link_to;
        fs::path lands;
        unsigned mode;
    } cases[] = {
        {"a private file", root_ / "secret.json", std::nullopt, root_ / "secret.json", 0600},
        {"a relative link", root_ / "relative", fs::path("real/data.json"), real, 0640},
        {"an absolute link", root_ / "absolute", real, real, 0604},
        {"a link to a link", root_ / "chained", fs::path("relative"), real, 0600},
        {"a link to no file yet", root_ / "dangling", fs::path("real/new.json"),
         root_ / "real" / "new.json", 0},
    };
    using Save = std::function<std::optional<std::string>(const std::string&)>;
    // Both savers run the same cases, so save_kept_body is held to save_file's handling of modes
    // and links.
    const std::pair<const char*, Save> savers[] = {
        {"save_file", [](const std::string& path) { return save_file(path, "kept"); }},
        {"save_kept_body",
         [&](const std::string& path) { return save_kept_body(&store, id, path); }},
    };
    for (const auto& [saver, save] : savers) {
        // The real folder and the relative link are rebuilt for each saver, because the cases
        // write into them and "dangling" creates real/new.json.
        fs::remove_all(root_ / "real");
        fs::create_directories(root_ / "real");
        // Made before the cases, because "chained" points at it.
        fs::create_symlink("real/data.json", root_ / "relative");
        for (const auto& c : cases) {
            const std::string label = std::string(saver) + ", " + c.what;
            // Skips "relative", which already exists.
            if (c.link_to && !fs::is_symlink(c.path)) fs::create_symlink(*c.link_to, c.path);
            if (c.mode != 0) {
                // The mode is set after writing, so the save has a mode to keep.
                write_bytes(c.lands, "old");
                ::chmod(c.lands.c_str(), c.mode);
            }
            EXPECT_EQ(save(c.path.string()), std::nullopt) << label;
            // The bytes land at the link's final target. Relative links are resolved from the
            // link's own folder, and a dangling link gets its target created.
            EXPECT_EQ(read_bytes(c.lands), "kept") << label;
            if (c.mode != 0) {
                EXPECT_EQ(mode_of(c.lands), c.mode) << label;
            }
            // The saved path stays a link if it was one, and a plain file otherwise.
            EXPECT_EQ(fs::is_symlink(c.path), c.link_to.has_value()) << label;
        }
        for (const char* link : {"relative", "absolute", "chained", "dangling"})
            fs::remove(root_ / link);
        fs::remove(root_ / "secret.json");
    }
}

// A kept body copied over a file with a second name (written in place) reserves its whole
// length first: a disk without room for it leaves the old content whole under both names.
TEST_F(KeptBodies, AFullDiskLeavesAFileWrittenInPlaceWhole) {
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    // 80000 bytes over a 60000-byte file need 20000 more, far beyond the 8 KiB left free.
    const std::string id = store.keep_bytes(std::string(80'000, 'n')).value().id;
    const fs::path disk = root_ / "disk";
    const fs::path target = disk / "data.json";
    // Runs with its own mounts, so a small tmpfs can be mounted at root/disk. When that is not
    // allowed, a text saying what could not be done comes back instead.
    const auto answer = test::with_own_mounts([&]() -> std::string {
        if (auto failed = test::mount_disk("tmpfs", disk, root_)) return *failed;
        write_bytes(target, std::string(60'000, 'o'));
        // A second name for the same file. A save that swapped in a new file would leave copy.json
        // with the old bytes and data.json with new ones.
        fs::create_hard_link(target, disk / "copy.json");
        // Less room than the body needs beyond the old content.
        test::fill_until(disk, 8 * 1024);
        const auto saved = save_kept_body(&store, id, target.string());
        // Reports the save result and both contents as runs of bytes, so one string shows
        // everything.
        return saved.value_or("<saved>") + "; data.json holds " +
               test::runs_of(read_bytes(target)) + "; copy.json holds " +
               test::runs_of(read_bytes(disk / "copy.json"));
    });
    // Where mounting is not possible, the test is skipped with the reason.
    if (test::cannot(answer)) GTEST_SKIP() << answer->substr(test::cannot_here.size());
    // The save fails with ENOSPC, and both names still hold the 60000 'o'.
    EXPECT_EQ(answer.value_or("<nothing>"),
              "Failed to write " + target.string() +
                  ": No space left on device (os error 28); data.json holds 60000 'o'; copy.json "
                  "holds 60000 'o'");
}

TEST_F(KeptBodies, TheLongestFileNameSavesAndFilesNamedLikePartsAreLeftAlone) {
    KeptBodyStore store(folder());
    ASSERT_FALSE(store.open());
    const std::string id = store.keep_bytes("kept").value().id;
    fs::create_directories(root_ / "saves");
    auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    // 255 bytes each, saved over a file there and beside a file named as a part of it would be
    // (the hidden name is cut short, never inside a character).
    const struct {
        std::string name;
        std::string part_prefix;
    } long_names[] = {
        {std::string(255, 'n'), "." + std::string(238, 'n') + "."},
        {repeat("\xE2\x82\xAC", 85), "." + repeat("\xE2\x82\xAC", 79) + "."},
    };
    for (const auto& c : long_names) {
        const fs::path target = root_ / "saves" / c.name;
        // Built from the case's prefix. For the 'n' case it is 1 + 238 + 1 + 6 = 246 bytes. The
        // euro-sign target is 85 three-byte characters, 255 bytes.
        const std::string part = c.part_prefix + "5.part";
        write_bytes(target, "old");
        write_bytes(root_ / "saves" / part, "not this program's");
        // The size in the message names which 255-byte target failed.
        EXPECT_EQ(save_kept_body(&store, id, target.string()), std::nullopt) << c.name.size();
        EXPECT_EQ(read_bytes(target), "kept");
        std::vector<std::string> expected{c.name, part};
        std::sort(expected.begin(), expected.end());
        // The file named like a part is neither removed nor reused.
        EXPECT_EQ(names_in(root_ / "saves"), expected);
        EXPECT_EQ(read_bytes(root_ / "saves" / part), "not this program's");
        fs::remove(target);
        fs::remove(root_ / "saves" / part);
    }

    // Whatever their names and whoever holds them, the files beside the target were not made
    // by this save: none of them is removed or changed.
    const std::vector<std::string> others = {
        ".report.json.123.part", ".report.json.0000000042.part", ".report.json.abc.part",
        ".other.json.1.part",    "report.json.1.part",           ".report.json.12345678901.part",
        ".report.json.7.part"};
    for (const auto& name : others) write_bytes(root_ / "saves" / name, name);
    // An exclusive lock held on one of these files does not make the save fail or touch that file.
    const int writing = ::open((root_ / "saves" / ".report.json.7.part").c_str(), O_RDONLY);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    EXPECT_EQ(save_kept_body(&store, id, (root_ / "saves" / "report.json").string()), std::nullopt);
    ::close(writing);
    std::vector<std::string> expected = others;
    expected.emplace_back("report.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(root_ / "saves"), expected);
    // Each such file still holds its own name as content.
    for (const auto& name : others) EXPECT_EQ(read_bytes(root_ / "saves" / name), name);
}

// Argument presence and type use the shared argument texts, while a badly shaped id gets
// save_kept_body's own text.
TEST(SaveKeptBodyCommand, RefusesBadArgumentsWithClearTexts) {
    const struct {
        json payload;
        std::string text;
    } cases[] = {
        {json{{"id", "../x"}, {"path", "/tmp/x"}},
         "Failed to save the response: malformed response id"},
        {json{{"path", "/tmp/x"}},
         "invalid args `id` for command `save_kept_body`: command save_kept_body missing "
         "required key id"},
        {json{{"id", 5}, {"path", "/tmp/x"}},
         "invalid args `id` for command `save_kept_body`: invalid type: integer `5`, expected a "
         "string"},
        {json{{"id", "0123456789abcdef0123456789abcdef"}},
         "invalid args `path` for command `save_kept_body`: command save_kept_body missing "
         "required key path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_text(test::run_command("save_kept_body", c.payload)), c.text)
            << c.payload.dump();
}

// The transfer with a 1 KiB reply bound and an 8 KiB disk bound.
class KeptReplies : public KeptBodies {
  protected:
    void SetUp() override {
        KeptBodies::SetUp();
        // Each test starts with an opened store of default bounds, which get passes to the
        // request.
        store_.emplace(folder());
        ASSERT_FALSE(store_->open());
    }

    // Starts api_request with a 1024-byte reply bound and an 8192-byte kept bound over this store.
    // It then waits up to 30 s for the reply. A test can shorten the stall limit.
    CommandReply get(const std::string& url, std::chrono::seconds stall = body_stall_limit) {
        const json request{{"method", "GET"}, {"url", url}, {"headers", json::object()}};
        auto pending = test::pending_command("api_request", json{{"request", request}});
        start_api_request(
            pending.command,
            BodyLimits{.reply = 1024, .kept = 8192, .store = &*store_, .stall = stall});
        if (pending.reply.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 30 s";
            return CommandReply::failure("no answer");
        }
        return pending.reply.get();
    }

    // Optional, so a test can drop the store and open another with tighter bounds.
    std::optional<KeptBodyStore> store_;
};

TEST_F(KeptReplies, ABodyOverTheReplyBoundIsKeptAsSent) {
    const std::string body = all_bytes(5000);
    // "/announced" goes through raw_response. "/growing" sends no length and ends the body by
    // closing the connection, so both ways of finding a body's end are covered.
    RawHttpServer server([&body](const RawRequest& request) -> std::string {
        const std::string head = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n";
        if (request.target == "/announced")
            return test::raw_response(201, {{"Content-Type", "application/json"}}, body);
        if (request.target == "/growing") return head + "Connection: close\r\n\r\n" + body;
        if (request.target == "/escaped")  // 600 bytes, over 1 KiB only once escaped
            return test::raw_response(201, {}, std::string(600, '\x01'));
        // Any other path, such as "/at-bound", gets 1022 bytes, just under the 1024 bound.
        return test::raw_response(201, {{"Content-Type", "application/json"}},
                                  std::string(1022, 'a'));
    });
    const struct {
        const char* path;
        std::string sent;
    } cases[] = {
        {"/announced", body},
        {"/growing", body},
    };
    for (const auto& c : cases) {
        const CommandReply reply = get(server.url(c.path));
        ASSERT_TRUE(reply.ok) << c.path << failure_text(reply);
        const json value = reply.parsed();
        EXPECT_EQ(value["status"], 201) << c.path;
        EXPECT_EQ(value["headers"]["content-type"], "application/json") << c.path;
        // The reply's body is left empty, and the bytes are handed over as keptBody with a size
        // and an id.
        EXPECT_EQ(value["body"], "") << c.path;
        EXPECT_EQ(value["keptBody"]["bytes"], c.sent.size()) << c.path;
        auto file = store_->file_of(value["keptBody"]["id"].get<std::string>());
        ASSERT_TRUE(file.ok()) << c.path;
        EXPECT_EQ(read_bytes(file.value()), c.sent) << c.path;
    }
    // The bound counts the bytes the page is handed, not their escapes in the reply.
    for (const auto& [path, sent] : {std::pair{"/at-bound", std::string(1022, 'a')},
                                     std::pair{"/escaped", std::string(600, '\x01')}}) {
        const json value = get(server.url(path)).parsed();
        EXPECT_EQ(value["body"], sent) << path;
        EXPECT_FALSE(value.contains("keptBody")) << path;
    }
}

TEST_F(KeptReplies, BodiesKeptTogetherStayWithinTheirBound) {
    // Reopened with an 8192-byte total, so a second 5000-byte body cannot be kept beside the
    // first.
    store_.reset();
    store_.emplace(folder(), KeptStoreBounds{.total = 8192});
    ASSERT_FALSE(store_->open());
    RawHttpServer server([](const RawRequest& request) -> std::string {
        if (request.target == "/growing")
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'g');
        return test::raw_response(200, {}, std::string(5000, 'a'));
    });
    const json first = get(server.url("/announced")).parsed();
    ASSERT_TRUE(first.contains("keptBody")) << first.dump();
    const std::string over =
        "Failed to read response body: error decoding response body: cannot keep the response on "
        "disk: the kept responses would pass 1 MB, the most this program keeps";
    // 5000 + 5000 = 10000 passes 8192, whether the length is announced or only found while
    // reading.
    EXPECT_EQ(failure_text(get(server.url("/announced"))), over);
    EXPECT_EQ(failure_text(get(server.url("/growing"))), over);
    EXPECT_TRUE(store_->file_of(first["keptBody"]["id"].get<std::string>()).ok());
    // Only the first body's file remains.
    EXPECT_EQ(names_in(store_->folder()).size(), 1U);
}

TEST_F(KeptReplies, ABodyThatStopsArrivingLeavesNoFileAndGivesBackItsRoom) {
    store_.reset();
    store_.emplace(folder(), KeptStoreBounds{.total = 8192});
    ASSERT_FALSE(store_->open());
    RawHttpServer server([&](const RawRequest& request, test::RawConnection& connection) {
        if (request.target == "/stalls") {
            // Sends 5999 of the 6000 announced bytes and then nothing, so the 1 s stall limit
            // given below ends the read.
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 6000\r\n\r\n" +
                            std::string(5999, 's'));
            connection.wait_closed(std::chrono::seconds(20));  // silent until the client goes
            return;
        }
        connection.send(test::raw_response(200, {}, std::string(5000, 'a')));
    });
    EXPECT_EQ(failure_text(get(server.url("/stalls"), std::chrono::seconds(1))),
              "Failed to read response body: error decoding response body: the server sent "
              "nothing for 1 s in the middle of the response");
    // The stalled body's partial file was removed.
    EXPECT_TRUE(names_in(store_->folder()).empty());
    // 5000 more bytes fit only once the stalled body's 5999 are given back.
    const json next = get(server.url("/next")).parsed();
    ASSERT_TRUE(next.contains("keptBody")) << next.dump();
    EXPECT_EQ(read_bytes(store_->file_of(next["keptBody"]["id"].get<std::string>()).value()),
              std::string(5000, 'a'));
}

TEST_F(KeptReplies, ABodyOverTheDiskBoundOrCutShortFailsAndLeavesNoFile) {
    // Uses get's 8192-byte kept bound. One body announces 3 MiB, one sends 8193 bytes with no
    // length, and one stops at 3000 of 5000 announced bytes.
    RawHttpServer server([](const RawRequest& request) -> std::string {
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (request.target == "/announced")
            return head + "Content-Length: " + std::to_string(3 << 20) + "\r\n\r\nabc";
        if (request.target == "/growing") return head + "\r\n" + std::string(8193, 'a');
        return head + "Content-Length: 5000\r\n\r\n" + std::string(3000, 'a');  // cut short
    });
    const std::string prefix =
        "Failed to read response body: error decoding response body: the response is too large "
        "to keep (";
    // An announced length over the bound is refused from the header alone.
    EXPECT_EQ(failure_text(get(server.url("/announced"))),
              prefix + "3 MB, more than the 1 MB this program keeps)");
    // A body with no length is refused once it passes 8192 bytes.
    EXPECT_EQ(failure_text(get(server.url("/growing"))),
              prefix + "more than 1 MB, the most this program keeps)");
    // A cut body fails with a read error; only the start of its text is checked.
    const std::string cut = failure_text(get(server.url("/cut")));
    EXPECT_TRUE(cut.starts_with("Failed to read response body: error decoding response body: "))
        << cut;
    // None of the three left a file.
    EXPECT_TRUE(names_in(store_->folder()).empty());
}

}  // namespace
}  // namespace vintrel
