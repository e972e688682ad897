// A save over a file that was there puts the new content on the disk before the save ends,
// and before the new file takes the old one's name: a power cut leaves the old file or the
// new one, never an empty one. Watched from outside, under strace.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;

// Runs the save probe under strace (at most 60 s), its trace of the calls that sync a file or
// give it a name written to `log`; the exit status, 127 where strace is missing.
int trace_save(const std::string& path, const std::string& content, const fs::path& log,
               const fs::path& errors) {
    std::vector<std::string> words = {"timeout",
                                      "60",
                                      "strace",
                                      "-f",
                                      "-qq",
                                      "-o",
                                      log.string(),
                                      "-e",
                                      "trace=fsync,fdatasync,rename,renameat,renameat2,linkat",
                                      VINTREL_SAVE_PROBE,
                                      path,
                                      content};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 127;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The traced calls that succeeded, one a line, in the order they were made.
std::vector<std::string> calls_in(const fs::path& log) {
    std::vector<std::string> calls;
    std::ifstream in(log);
    std::string line;
    // One line a call; a save makes a handful.
    for (int lines = 0; lines < 10'000 && std::getline(in, line); ++lines)
        if (line.ends_with("= 0")) calls.push_back(line);
    return calls;
}

bool is_sync(const std::string& call) {
    return call.find(" fsync(") != std::string::npos ||
           call.find(" fdatasync(") != std::string::npos;
}

// A rename whose new name is `target`.
bool renames_onto(const std::string& call, const std::string& target) {
    return call.find(" rename") != std::string::npos &&
           call.find("\"" + target + "\")") != std::string::npos;
}

class SaveSync : public test::TempFolder {};

TEST_F(SaveSync, PutsTheNewContentOnDiskBeforeItTakesTheOldFilesName) {
    const fs::path target = folder_ / "files" / "data.json";
    const struct {
        const char* what;
        bool second_name;
        // The new file takes the name; otherwise the file is written in place.
        bool replaced;
    } cases[] = {
        {"a file replaced", false, true},
        {"a file with a second name, written in place", true, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder_ / "files");
        fs::create_directory(folder_ / "files");
        std::ofstream(target, std::ios::binary) << "old";
        if (c.second_name) fs::create_hard_link(target, folder_ / "files" / "copy.json");
        const fs::path log = folder_ / "trace.log";
        const int status = trace_save(target.string(), "new", log, folder_ / "trace.err");
        if (status == 127) GTEST_SKIP() << "strace is not installed";
        ASSERT_EQ(status, 0) << c.what << ": " << read_bytes(folder_ / "trace.err");
        EXPECT_EQ(read_bytes(target), "new") << c.what;

        const auto calls = calls_in(log);
        std::optional<std::size_t> synced;
        std::optional<std::size_t> renamed;
        for (std::size_t at = 0; at < calls.size(); ++at) {
            if (!synced && is_sync(calls[at])) synced = at;
            if (!renamed && renames_onto(calls[at], target.string())) renamed = at;
        }
        const std::string trace = read_bytes(log);
        ASSERT_TRUE(synced.has_value()) << c.what << ": no sync in\n" << trace;
        EXPECT_EQ(renamed.has_value(), c.replaced) << c.what << ":\n" << trace;
        if (renamed) {
            EXPECT_LT(*synced, *renamed) << c.what << ": synced after the rename\n" << trace;
        }
    }
}

}  // namespace
}  // namespace vintrel
