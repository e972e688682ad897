/*
 * Checks the texts for rejected IPC arguments. describe_found names a JSON value by its kind, with
 * the value in backticks. ipc_text_argument either returns the argument's text unchanged or builds
 * an error from the key, the command name and a reason.
 */
#include "ipc_arguments.hpp"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

using nlohmann::json;

TEST(DescribeFound, NamesEveryKindOfJsonValue) {
    const struct {
        json value;
        const char* found;
    } cases[] = {
        {nullptr, "null"},
        {true, "boolean `true`"},
        {false, "boolean `false`"},
        {json::parse("5"), "integer `5`"},
        {json::parse("-9223372036854775808"), "integer `-9223372036854775808`"},
        {json::parse("18446744073709551615"), "integer `18446744073709551615`"},
        {json::parse("1.5"), "floating point `1.5`"},
        {json::parse("2.0"), "floating point `2.0`"},
        {json::parse("1e2"), "floating point `100.0`"},
        {json::parse("0.1"), "floating point `0.1`"},
        {json::parse("1e300"), "floating point `1e+300`"},
        {json::parse("18446744073709551616"), "floating point `18446744073709551616.0`"},
        {"a\"b\\c", R"(string "a\"b\\c")"},
        {"line\nnext\ttab\x01", R"(string "line\nnext\ttab\u{1}")"},
        {"é", "string \"é\""},
        {json::array({1}), "sequence"},
        {json::object(), "map"},
    };
    // Dumping the value names the failing case.
    for (const auto& c : cases) EXPECT_EQ(describe_found(c.value), c.found) << c.value.dump();
}

TEST(IpcArguments, FailureTextsNameKeyCommandAndReason) {
    // Each reason follows "invalid args `key` for command `name`: ".
    const PageCommand missing{"save_file", json{{"content", "x"}}, {}};
    EXPECT_EQ(
        ipc_text_argument(missing, "path").error(),
        "invalid args `path` for command `save_file`: command save_file missing required key path");

    // A payload that is an array rather than an object is reported as a missing key. The third
    // argument does not change the text.
    const PageCommand not_object{"greet", json::array({"Ann"}), {}};
    EXPECT_EQ(ipc_text_argument(not_object, "name", "a borrowed string").error(),
              "invalid args `name` for command `greet`: command greet missing required key name");

    // A bytes payload gets its own reason.
    const PageCommand bytes{"save_file", std::vector<std::uint8_t>{1, 2}, {}};
    EXPECT_EQ(ipc_text_argument(bytes, "path").error(),
              "invalid args `path` for command `save_file`: command save_file expected a value for "
              "key path but "
              "the IPC call used a bytes payload");

    const PageCommand wrong_type{"save_file", json{{"path", 5}}, {}};
    EXPECT_EQ(ipc_text_argument(wrong_type, "path").error(),
              "invalid args `path` for command `save_file`: invalid type: integer `5`, expected a "
              "string");
}

TEST(IpcArguments, KeysAreCaseSensitiveAndTextIsTakenAsIs) {
    // "Name" does not satisfy "name", and the surrounding spaces and newline come back untouched.
    const PageCommand command{"greet", json{{"Name", "x"}, {"name", "  Ann \n"}}, {}};
    EXPECT_EQ(ipc_text_argument(command, "name").value(), "  Ann \n");
}

}  // namespace
}  // namespace vintrel
