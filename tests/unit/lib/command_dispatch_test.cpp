/*
 * Tests what command_dispatch does with page commands. save_file must write exact bytes and check
 * its arguments in order. It must refuse paths with NUL bytes and targets that are not regular
 * files, and leave the target as it was when a write fails. It waits on a file lane of its own, so
 * blocked saves do not hold back api_request replies. Further cases cover the greet reply, names
 * that are not answered, CommandAnswer's single answer, failure replies and page_envelope's
 * wrapping of replies.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <vector>

#include "command_lanes.hpp"
#include "command_runner.hpp"
#include "raw_http_server.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

using nlohmann::json;
using test::failure_text;
using test::read_bytes;
using test::run_command;

using SaveFile = test::TempFolder;

TEST_F(SaveFile, WritesExactBytesAndReplacesLongerContent) {
    const auto path = (folder_ / "export.csv").string();
    // CRLF line ends and multi-byte UTF-8 characters check that the bytes are written with no
    // conversion.
    const std::string content = "a;b\r\nÄ,ö,€\r\n";
    {
        // A 100-byte older file is longer than the new content, so leftover tail bytes would show.
        std::ofstream old(path, std::ios::binary);
        old << std::string(100, 'x');
    }
    const CommandReply reply = run_command("save_file", json{{"path", path}, {"content", content}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    EXPECT_EQ(read_bytes(path), content);

    // Empty content must still leave a file, truncated to zero bytes.
    EXPECT_TRUE(run_command("save_file", json{{"path", path}, {"content", ""}}).ok);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
}

TEST_F(SaveFile, MissingFolderFailsWithSystemReasonAndCreatesNothing) {
    const auto path = (folder_ / "absent" / "x.csv").string();
    const CommandReply reply = run_command("save_file", json{{"path", path}, {"content", "x"}});
    EXPECT_EQ(failure_text(reply),
              "Failed to write " + path + ": No such file or directory (os error 2)");
    // The missing parent folder is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
}

TEST_F(SaveFile, NulInThePathFailsAndWritesNothing) {
    // The system would stop reading the path at the NUL: "x.csv" here, "x" beside it.
    const auto before = (folder_ / "x").string();
    // The length constructor keeps the embedded NUL; a plain literal would end at it.
    for (const std::string& path :
         {before + std::string("\0.csv", 5), before + std::string(".csv\0", 5)}) {
        EXPECT_EQ(failure_text(run_command("save_file", json{{"path", path}, {"content", "x"}})),
                  "Failed to write " + path + ": file name contained an unexpected NUL byte");
    }
    // Neither the "x" nor the "x.csv" cut at the NUL was created.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// The first case has both a missing path and a wrongly typed content, and only path is reported,
// so path is checked first.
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
    // No case got as far as creating the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// While it lives, no file of the process may grow past `bytes`: a write past it fails with
// "File too large" instead of ending the process, as one on a full disk fails.
class FileSizeLimit {
  public:
    // Ignoring SIGXFSZ turns the signal that would end the process into a write error (EFBIG).
    // Only the soft limit is lowered; the hard limit stays old_.rlim_max.
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Puts back the saved limit and signal handler, so later tests can write freely.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }
    // Copies are deleted so the old limit is restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*old_signal_)(int) = SIG_DFL;
};

// The 70 000-byte limit lies above the 60 000-byte old file and below the 80 000-byte new content.
// The write fails partway, and the old bytes must survive whole.
TEST_F(SaveFile, AWriteThatFailsLeavesTheTargetAsItWas) {
    const auto path = folder_ / "export.json";
    const struct {
        const char* what;
        std::optional<std::string> before;
    } cases[] = {
        {"over an existing file", std::string(60'000, 'o')},
        {"as a new file", std::nullopt},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        if (c.before) std::ofstream(path, std::ios::binary) << *c.before;
        // A placeholder that the run inside the limited block replaces.
        CommandReply reply = CommandReply::failure("not run");
        {
            // Scoped so the limit is lifted before the checks read files back.
            const FileSizeLimit limit(70'000);
            reply = run_command(
                "save_file", json{{"path", path.string()}, {"content", std::string(80'000, 'n')}});
        }
        EXPECT_EQ(failure_text(reply),
                  "Failed to write " + path.string() + ": File too large (os error 27)")
            << c.what;
        // Listing the folder checks that nothing is left beside the target: only export.json when
        // it existed, nothing when it did not.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left,
                  c.before ? std::vector<std::string>{"export.json"} : std::vector<std::string>{})
            << c.what;
        if (c.before) {
            EXPECT_TRUE(read_bytes(path) == *c.before) << c.what << ": the old bytes are gone";
        }
    }
}

// The pipe, the link to it and /dev/null give "not a regular file", while a folder gives the
// system's own reason.
TEST_F(SaveFile, RefusesWhatIsNoFileAtOnceAndLeavesItAsItIs) {
    // Opening a pipe that nobody reads for writing would wait for a reader forever.
    const auto pipe = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", folder_ / "to-pipe");
    std::filesystem::create_directory(folder_ / "folder");
    const struct {
        const char* what;
        std::string path;
        std::string reason;
    } cases[] = {
        {"a pipe nobody reads", pipe.string(), "not a regular file"},
        {"a link to that pipe", (folder_ / "to-pipe").string(), "not a regular file"},
        {"a folder", (folder_ / "folder").string(), "Is a directory (os error 21)"},
        {"a device", "/dev/null", "not a regular file"},
    };
    for (const auto& c : cases) {
        // pending_command rather than run_command, so a save that hangs is caught by the 5-second
        // bound with a clear message.
        auto pending = test::pending_command("save_file", json{{"path", c.path}, {"content", "x"}});
        ASSERT_TRUE(command_dispatch(pending.command)) << c.what;
        ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << c.what << " kept the save waiting";
        EXPECT_EQ(failure_text(pending.reply.get()), "Failed to write " + c.path + ": " + c.reason)
            << c.what;
    }
    // The pipe is still a pipe and the folder still empty: a refused target is not replaced.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "folder"));
}

// Jobs that hold every thread of the file lane until the gate opens (or 30 s pass).
void hold_file_lane(const std::shared_future<void>& gate) {
    // More than the lane has threads: the ones left over wait their turn behind them.
    for (int i = 0; i < 8; ++i)
        file_lane().post([gate] { gate.wait_for(std::chrono::seconds(30)); }, nullptr);
}

// A body too large to travel inside the reply: written on the reply pool.
std::string large_body_handler(const test::RawRequest&) {
    // 100 000 bytes is the size expect_large_reply_arrives checks in heldBody.
    return test::raw_response(200, {{"Content-Type", "text/plain"}}, std::string(100'000, 'b'));
}

// Passes only if the api_request is answered within 20 s with an ok reply whose heldBody holds all
// 100 000 bytes.
void expect_large_reply_arrives(const std::string& why) {
    test::RawHttpServer server(large_body_handler);
    auto pending = test::pending_command(
        "api_request",
        json{{"request",
              {{"method", "GET"}, {"url", server.url("/large")}, {"headers", json::object()}}}});
    ASSERT_TRUE(command_dispatch(pending.command));
    ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(20)), std::future_status::ready) << why;
    const CommandReply reply = pending.reply.get();
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.parsed()["heldBody"]["bytes"], 100'000) << reply.json;
}

// Eight saves to unread pipes are dispatched first; the large api_request reply must still arrive
// behind them.
TEST_F(SaveFile, SavesToPipesNobodyReadsLeaveTheRepliesOfRequestsFree) {
    std::vector<test::PendingCommand> saves;
    for (int i = 0; i < 8; ++i) {
        const auto pipe = folder_ / ("pipe-" + std::to_string(i));
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        saves.push_back(
            test::pending_command("save_file", json{{"path", pipe.string()}, {"content", "x"}}));
        ASSERT_TRUE(command_dispatch(saves.back().command));
    }
    expect_large_reply_arrives("behind saves to pipes nobody reads");
}

// With every file-lane thread held, a save must still be handed off by dispatch and must not block
// api_request replies.
TEST_F(SaveFile, WaitsOnItsOwnLaneWhileTheDispatcherAndTheRepliesGoOn) {
    std::promise<void> open_gate;
    hold_file_lane(open_gate.get_future().share());
    const auto path = (folder_ / "late.txt").string();
    auto pending = test::pending_command("save_file", json{{"path", path}, {"content", "late"}});
    // The dispatching thread (the UI's) only hands the save over.
    ASSERT_TRUE(command_dispatch(pending.command));
    // A zero wait confirms the save has not been answered while the lane is held.
    EXPECT_EQ(pending.reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    expect_large_reply_arrives("while every file thread waits");

    // Opening the gate frees the lane, so the queued save can now run within 10 s.
    open_gate.set_value();
    ASSERT_EQ(pending.reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(pending.reply.get().json, "null");
    EXPECT_EQ(read_bytes(path), "late");
}

// The greeting is "Hello, ", the name, then a closing text that does not depend on the name. With
// an empty name it is 7 + 32 = 39 characters, and empty.substr(7) is that closing text starting
// with "!".
TEST(Greet, RepliesWithNameAndClosingText) {
    const std::string ann = run_command("greet", json{{"name", "Ann"}}).parsed().get<std::string>();
    const std::string empty = run_command("greet", json{{"name", ""}}).parsed().get<std::string>();
    ASSERT_TRUE(empty.starts_with("Hello, !"));
    EXPECT_EQ(empty.size(), std::string("Hello, ").size() + 32);
    EXPECT_EQ(ann, "Hello, Ann" + empty.substr(7));

    // A boolean name fails on argument type, naming the argument and the command.
    EXPECT_EQ(failure_text(run_command("greet", json{{"name", false}})),
              "invalid args `name` for command `greet`: invalid type: boolean `false`, expected a "
              "borrowed string");
}

// Names that differ by case or a trailing space, the empty name and a plugin-style name are not
// handled: dispatch returns false and never calls the answer.
TEST(CommandDispatch, OtherNamesAreLeftUnanswered) {
    for (const char* name : {"Greet", "greet ", "api_Request", "", "plugin:dialog|save"}) {
        auto pending = test::pending_command(name, json{{"name", "x"}});
        EXPECT_FALSE(command_dispatch(pending.command)) << name;
        EXPECT_FALSE(pending.command.answer.answered()) << name;
    }
}

// The second answer is tried only when NDEBUG is defined. Either way the callback runs once, and a
// moved answer keeps its answered state.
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
    // The quotes and newline must survive: the failure is stored as a JSON string and parses back
    // to the same text.
    const CommandReply reply = CommandReply::failure("bad \"thing\"\n");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.parsed(), json("bad \"thing\"\n"));
}

// value_text replies are spliced in as raw JSON. Invalid UTF-8, a cut reply or an empty one become
// a failure naming the command.
TEST(PageEnvelope, CarriesTheReplyAndSettlesAnUnreadableOneWithAFailure) {
    const std::string unreadable =
        R"({"ok":false,"error":"The reply to command api_request could not be read by the page"})";
    const struct {
        CommandReply reply;
        std::string expected;
    } cases[] = {
        {CommandReply::value(json{{"a", 1}}), R"({"ok":true,"value":{"a":1}})"},
        {CommandReply::value(nullptr), R"({"ok":true,"value":null})"},
        {CommandReply::failure("Failed to write \"x\""),
         R"({"ok":false,"error":"Failed to write \"x\""})"},
        {CommandReply::value_text(R"({"status":200,"headers":{},"body":"é\n"})"),
         R"({"ok":true,"value":{"status":200,"headers":{},"body":"é\n"}})"},
        // A field name of raw bytes that are not UTF-8, and a cut reply.
        {CommandReply::value_text(
             "{\"status\":200,\"headers\":{\"x-\xFF\xFE\":\"1\"},\"body\":\"\"}"),
         unreadable},
        {CommandReply::value_text(R"({"status":200,"body":"cut sh)"), unreadable},
        {CommandReply::value_text(""), unreadable},
    };
    for (const auto& c : cases) {
        const std::string envelope = page_envelope(c.reply, "api_request");
        EXPECT_EQ(envelope, c.expected) << c.reply.json;
        // Every envelope, good or settled, must be valid JSON for the page.
        EXPECT_TRUE(json::accept(envelope)) << envelope;
    }
}

}  // namespace
}  // namespace vintrel
