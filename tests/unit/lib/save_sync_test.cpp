// A save over a file that was there puts the new content on the disk before the save ends,
// and before the new file takes the old one's name: a power cut leaves the old file or the
// new one, never an empty one. Watched from outside, under strace.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run_command.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;

// Runs the save probe under strace (at most 60 s), its trace of the calls that sync a file or
// give it a name written to `log`, each descriptor followed by the file it stands for, and what
// it printed to `errors`; the exit status, 127 where strace is missing.
int trace_save(const std::string& path, const std::string& content, const fs::path& log,
               const fs::path& errors) {
    std::vector<std::string> words = {"timeout",
                                      "60",
                                      "strace",
                                      "-f",
                                      "-qq",
                                      "-y",
                                      "-o",
                                      log.string(),
                                      "-e",
                                      "trace=fsync,fdatasync,rename,renameat,renameat2,linkat",
                                      VINTREL_SAVE_PROBE,
                                      path,
                                      content};
    return test::run_command(std::move(words), errors);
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

// The descriptor a sync was made on, as "4</folder/#1234 (deleted)>"; nothing for another call.
std::optional<std::string> synced(const std::string& call) {
    for (const char* sync : {" fsync(", " fdatasync("}) {
        const auto at = call.find(sync);
        if (at == std::string::npos) continue;
        const auto from = at + std::string_view(sync).size();
        return call.substr(from, call.find(')', from) - from);
    }
    return std::nullopt;
}

// The number of a descriptor "4</folder/#1234 (deleted)>": "4".
std::string number_of(const std::string& descriptor) {
    return descriptor.substr(0, descriptor.find('<'));
}

// The name a call gives a file: `to` of rename(from, to) and linkat(…, from, …, to, …).
std::optional<std::pair<std::string, std::string>> naming(const std::string& call) {
    if (call.find(" rename") == std::string::npos && call.find(" linkat(") == std::string::npos)
        return std::nullopt;
    std::vector<std::string> quoted;
    // The quoted words of the call, a handful.
    for (std::size_t at = call.find('"'); at != std::string::npos && quoted.size() < 4;
         at = call.find('"', at + 1)) {
        const auto end = call.find('"', at + 1);
        if (end == std::string::npos) break;
        quoted.push_back(call.substr(at + 1, end - at - 1));
        at = end;
    }
    if (quoted.size() < 2) return std::nullopt;
    return std::pair{quoted[0], quoted[1]};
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

        // The file that takes the name is the one synced before it does: for a file replaced,
        // the new file linked from its descriptor under a hidden name, then renamed over the
        // old; for one written in place, the file itself.
        const auto calls = calls_in(log);
        const std::string trace = read_bytes(log);
        std::vector<std::string> syncs;
        std::optional<std::string> linked_from;
        std::optional<std::string> hidden;
        bool renamed = false;
        for (const auto& call : calls) {
            if (auto fd = synced(call)) syncs.push_back(*fd);
            const auto named = naming(call);
            if (!named) continue;
            if (call.find(" linkat(") != std::string::npos) {
                linked_from = named->first;
                hidden = named->second;
            } else if (named->second == target.string()) {
                renamed = true;
                EXPECT_EQ(named->first, hidden.value_or("<nothing linked>")) << c.what << ":\n"
                                                                             << trace;
                ASSERT_TRUE(linked_from.has_value()) << c.what << ":\n" << trace;
                bool new_file_synced = false;
                for (const auto& fd : syncs)
                    new_file_synced |= *linked_from == "/proc/self/fd/" + number_of(fd);
                EXPECT_TRUE(new_file_synced)
                    << c.what << ": the new file was not synced before the rename\n"
                    << trace;
            }
        }
        EXPECT_EQ(renamed, c.replaced) << c.what << ":\n" << trace;
        if (!c.replaced) {
            bool file_synced = false;
            for (const auto& fd : syncs) file_synced |= fd.ends_with("<" + target.string() + ">");
            EXPECT_TRUE(file_synced) << c.what << ": the file was not synced\n" << trace;
        }
    }
}

}  // namespace
}  // namespace vintrel
