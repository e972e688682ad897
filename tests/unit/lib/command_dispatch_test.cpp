#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "command_runner.hpp"

namespace vintrel {
namespace {

using nlohmann::json;
using test::failure_text;
using test::run_command;

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class SaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vintrel-save-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(SaveFile, WritesExactBytesAndReplacesLongerContent) {
    const auto path = (folder_ / "export.csv").string();
    const std::string content = "a;b\r\nÄ,ö,€\r\n";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100, 'x');
    }
    const CommandReply reply = run_command("save_file", json{{"path", path}, {"content", content}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    EXPECT_EQ(read_bytes(path), content);

    EXPECT_TRUE(run_command("save_file", json{{"path", path}, {"content", ""}}).ok);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
}

TEST_F(SaveFile, MissingFolderFailsWithSystemReasonAndCreatesNothing) {
    const auto path = (folder_ / "absent" / "x.csv").string();
    const CommandReply reply = run_command("save_file", json{{"path", path}, {"content", "x"}});
    EXPECT_EQ(failure_text(reply),
              "Failed to write " + path + ": No such file or directory (os error 2)");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
}

TEST_F(SaveFile, NulInThePathFailsAndWritesNothing) {
    // The system would stop reading the path at the NUL: "x.csv" here, "x" beside it.
    const auto before = (folder_ / "x").string();
    for (const std::string& path :
         {before + std::string("\0.csv", 5), before + std::string(".csv\0", 5)}) {
        EXPECT_EQ(failure_text(run_command("save_file", json{{"path", path}, {"content", "x"}})),
                  "Failed to write " + path + ": file name contained an unexpected NUL byte");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(SaveFile, ArgumentsAreReadInOrderAndNothingIsWrittenOnFailure) {
    const auto path = (folder_ / "never.txt").string();
    const struct {
        json payload;
        std::string text;
    } cases[] = {
        {json{{"content", 5}},
         "invalid args `path` for command `save_file`: command save_file missing required key "
         "path"},
        {json{{"path", path}, {"content", nullptr}},
         "invalid args `content` for command `save_file`: invalid type: null, expected a string"},
        {json{{"path", json::array()}, {"content", "x"}},
         "invalid args `path` for command `save_file`: invalid type: sequence, expected a string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_text(run_command("save_file", c.payload)), c.text);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveFile, DispatchReturnsWhileTheTargetKeepsTheWriteWaiting) {
    // Opening a FIFO for writing waits for a reader, as a write to a stalled disk waits.
    const auto path = (folder_ / "stalled").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto pending = test::pending_command("save_file", json{{"path", path}, {"content", "late"}});
    // Dispatched from a thread of the test's, so that a dispatch that waits fails the test
    // rather than hanging it: the reader below ends the wait either way.
    auto dispatched =
        std::async(std::launch::async, [&pending] { return command_dispatch(pending.command); });
    const bool returned = dispatched.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the dispatching thread waited on the file";
    EXPECT_EQ(pending.reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    std::ifstream reader(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(reader), {}};
    EXPECT_EQ(written, "late");
    ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(pending.reply.get().json, "null");
    EXPECT_TRUE(dispatched.get());
}

TEST(Greet, RepliesWithNameAndClosingText) {
    const std::string ann = run_command("greet", json{{"name", "Ann"}}).parsed().get<std::string>();
    const std::string empty = run_command("greet", json{{"name", ""}}).parsed().get<std::string>();
    ASSERT_TRUE(empty.starts_with("Hello, !"));
    EXPECT_EQ(empty.size(), std::string("Hello, ").size() + 32);
    EXPECT_EQ(ann, "Hello, Ann" + empty.substr(7));

    EXPECT_EQ(failure_text(run_command("greet", json{{"name", false}})),
              "invalid args `name` for command `greet`: invalid type: boolean `false`, expected a "
              "borrowed string");
}

TEST(CommandDispatch, OtherNamesAreLeftUnanswered) {
    for (const char* name : {"Greet", "greet ", "api_Request", "", "plugin:dialog|save"}) {
        auto pending = test::pending_command(name, json{{"name", "x"}});
        EXPECT_FALSE(command_dispatch(pending.command)) << name;
        EXPECT_FALSE(pending.command.answer.answered()) << name;
    }
}

TEST(CommandAnswer, SecondAnswerIsIgnored) {
    int calls = 0;
    CommandAnswer answer([&calls](const CommandReply&) { ++calls; });
    answer.resolve(1);
    EXPECT_TRUE(answer.answered());
#ifdef NDEBUG
    answer.reject("again");
    EXPECT_EQ(calls, 1);
#endif
    CommandAnswer moved = std::move(answer);
    EXPECT_TRUE(moved.answered());
    EXPECT_EQ(calls, 1);
}

TEST(CommandReply, FailureIsAJsonString) {
    const CommandReply reply = CommandReply::failure("bad \"thing\"\n");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.parsed(), json("bad \"thing\"\n"));
}

}  // namespace
}  // namespace vintrel
