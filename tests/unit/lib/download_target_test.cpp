/*
 * Checks the two download helpers against tables of inputs. download_file_name reduces a
 * page-suggested name to a bare file name. choose_download_path puts that name in a folder and
 * adds a number until the supplied existence check reports the name free. That check is a lambda
 * over a set of taken names, so no real folder is touched, and it also asserts that every probed
 * path sits directly in the folder. A last case shows the search stops and returns nullopt when
 * every candidate is reported taken.
 */
#include "download_target.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vintrel {
namespace {

// Several things are dropped from the name: path parts, leading dots, surrounding spaces and
// control characters such as newline, tab and NUL. A name left empty, or made only of dots, spaces
// or a trailing slash, becomes "download". Inner spaces and non-ASCII letters are kept.
TEST(DownloadFileName, KeepsOnlyASafeNameWithinTheFolder) {
    // Each pair is (suggested, expected). The NUL case is built with an explicit length of 12,
    // because a plain literal would end the string at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"composition.json", "composition.json"},
        {"ehr status.xml", "ehr status.xml"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\ann\\report.csv", "report.csv"},
        {"reports/", "download"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"   ", "download"},
        {".hidden", "hidden"},
        {"  padded name.txt  ", "padded name.txt"},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {std::string("nul\0byte.txt", 12), "nulbyte.txt"},
        {"Äpfel – 1.json", "Äpfel – 1.json"},
    };
    for (const auto& [suggested, expected] : cases) {
        // Streaming the suggestion into the message names the case that failed.
        EXPECT_EQ(download_file_name(suggested), expected) << suggested;
    }
}

TEST(DownloadPath, NeverPicksAnExistingFile) {
    const std::filesystem::path folder = "/home/ann/Downloads";
    // The number goes before the last extension only, so "archive.tar.gz" becomes "archive.tar
    // (1).gz". The plain name is tried first and wins even when "(1)" is already taken.
    const struct {
        std::string suggested;
        std::set<std::string> existing;
        std::string expected;
    } cases[] = {
        {"result.json", {}, "result.json"},
        {"result.json", {"result.json"}, "result (1).json"},
        {"result.json", {"result.json", "result (1).json", "result (2).json"}, "result (3).json"},
        {"result.json", {"result (1).json"}, "result.json"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
        {"README", {"README"}, "README (1)"},
        {".env", {"env"}, "env (1)"},
        {"", {"download", "download (1)"}, "download (2)"},
        {"../x.csv", {"x.csv"}, "x (1).csv"},
    };
    for (const auto& c : cases) {
        // Stands in for the filesystem. It asserts that each probe stays in the folder, then
        // answers from the case's set of taken names.
        const auto exists = [&](const std::filesystem::path& path) {
            EXPECT_EQ(path.parent_path(), folder);
            return c.existing.count(path.filename().string()) > 0;
        };
        const auto chosen = choose_download_path(folder, c.suggested, exists);
        ASSERT_TRUE(chosen.has_value()) << c.suggested;
        EXPECT_EQ(*chosen, folder / c.expected) << c.suggested;
    }
}

TEST(DownloadPath, GivesUpWhenEveryNumberIsTaken) {
    // Every probe reports taken, so the numbering search has to end by itself.
    const auto always = [](const std::filesystem::path&) { return true; };
    EXPECT_EQ(choose_download_path("/tmp", "x.json", always), std::nullopt);
}

}  // namespace
}  // namespace vintrel
