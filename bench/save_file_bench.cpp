// Prints what a 20 MB save_file costs over a file that was there, beside its floor in the same
// run, round by round: replaced (a new file synced to the disk, then renamed over the old one)
// beside the same steps by hand without the sync, and written in place (a file with a second
// name: space reserved, written, cut, synced; on a copy-on-write disk written aside and cloned
// in) beside a plain write without the sync. The difference is what the sync costs, the time
// the user waits until the content is on the disk.
// Everything is synced before each timed save, so that no save pays for another's writeback.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "file_descriptor.hpp"
#include "save_file.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vintrel::FileDescriptor;
using vintrel::write_all;

constexpr std::size_t content_size = std::size_t{20} * 1024 * 1024;

std::string large_json() {
    std::string body = "[";
    const std::string item = R"({"id":"e2b6c1","name":"Blood pressure","value":120.5},)";
    body.reserve(content_size);
    while (body.size() + item.size() + 1 < content_size) body += item;
    body.back() = ']';
    return body;
}

std::span<const std::byte> bytes_of(const std::string& text) {
    return std::as_bytes(std::span(text));
}

// The replacement by hand, without the sync: an unnamed file in the folder, written, given a
// hidden name and renamed over the target.
bool replace_unsynced(const fs::path& target, const std::string& content) {
    const FileDescriptor file(
        ::open(target.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (!file.valid() || write_all(file.get(), bytes_of(content)) != 0) return false;
    const fs::path hidden = target.parent_path() / ".bench.part";
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file.get());
    return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0 &&
           ::rename(hidden.c_str(), target.c_str()) == 0;
}

// A plain write: the file emptied and written, not synced.
bool write_unsynced(const fs::path& target, const std::string& content) {
    const FileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    return file.valid() && write_all(file.get(), bytes_of(content)) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Measure {
    const char* name;
    std::function<bool()> save;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path folder =
        argc > 2 ? fs::path(argv[2])
                 : fs::temp_directory_path() / ("vintrel-save-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string content = large_json();
    const fs::path replaced = folder / "replaced.json";
    const fs::path in_place = folder / "in_place.json";
    std::ofstream(replaced) << "old";
    std::ofstream(in_place) << "old";
    fs::create_hard_link(in_place, folder / "second_name.json");

    auto saved = [&content](const fs::path& path) {
        const auto failure = vintrel::save_file(path.string(), content);
        if (failure) std::fprintf(stderr, "%s\n", failure->c_str());
        return !failure;
    };
    std::vector<Measure> measures = {
        {"save_file, replacing the file (synced)", [&] { return saved(replaced); }, {}},
        {"  floor: the same steps without the sync",
         [&] { return replace_unsynced(replaced, content); },
         {}},
        {"save_file, in place (a second name; reserved or cloned in, synced)",
         [&] { return saved(in_place); },
         {}},
        {"  floor: a plain write without the sync",
         [&] { return write_unsynced(in_place, content); },
         {}},
    };

    double load = 0;
    if (std::ifstream("/proc/loadavg") >> load) std::printf("load average: %.2f\n", load);
    std::printf("a %zu-byte save over a file that was there, in %s, %d rounds (ms)\n",
                content.size(), folder.c_str(), rounds);
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d:", round);
        for (auto& measure : measures) {
            ::sync();
            const auto start = Clock::now();
            if (!measure.save()) return 1;
            measure.ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::printf(" %8.1f", measure.ms.back());
        }
        std::printf("\n");
    }
    std::printf("medians:\n");
    for (const auto& measure : measures)
        std::printf("  %-56s %8.1f ms\n", measure.name, median(measure.ms));
    std::printf("the sync costs: replacing %.1f ms, in place %.1f ms\n",
                median(measures[0].ms) - median(measures[1].ms),
                median(measures[2].ms) - median(measures[3].ms));
    fs::remove_all(folder);
    return 0;
}
