/*
 * Tests the protect_secret and unprotect_secret commands by handing a PageCommand to an answering
 * function and turning the captured reply into one string, so that each case compares a single
 * text. Most tests build a keyring over one key-file store in the temporary folder, so no Secret
 * Service is involved. They cover a round trip through two keyrings that read the same key file,
 * the reasons given for texts that do not open, a keyring whose only store cannot be made, and
 * argument failures. The last test goes through the dispatcher and sets DBUS_SESSION_BUS_ADDRESS
 * and XDG_DATA_HOME for the whole process without restoring them.
 */
#include "secret_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "command_runner.hpp"
#include "temp_folder.hpp"

namespace vintrel {
namespace {

using nlohmann::json;
using SecretCommands = test::TempFolder;

using Answerer = void (*)(PageCommand&, SecretKeyring&);

// The failure text, or "<ok: reply>" for a reply.
std::string answer(Answerer run, SecretKeyring& keyring, const char* name, CommandPayload payload) {
    // The callback fills this, and it is read right after run returns, so only an answer given
    // before then counts; otherwise the result is "<no answer>".
    std::optional<CommandReply> reply;
    PageCommand command{name, std::move(payload),
                        CommandAnswer([&](CommandReply r) { reply = std::move(r); })};
    run(command, keyring);
    if (!reply) return "<no answer>";
    // A success keeps its JSON text as it is, e.g. "<ok: \"x\">" for the string x; a failure must
    // parse to a JSON string, which is returned without quotes.
    if (reply->ok) return "<ok: " + reply->json + ">";
    return reply->parsed().get<std::string>();
}

// A second keyring over the same folder reads the same key file, as a later run of the program
// would.
std::unique_ptr<SecretKeyring> file_keyring(const std::filesystem::path& folder) {
    std::vector<std::unique_ptr<SecretKeyStore>> stores;
    stores.push_back(make_key_file_store(folder));
    return std::make_unique<SecretKeyring>(std::move(stores));
}

// On failure the test is marked failed and an empty text is returned, so later checks fail instead
// of reading a missing value.
std::string protect(SecretKeyring& keyring, const std::string& plain) {
    auto sealed = protect_secret(keyring, plain);
    EXPECT_TRUE(sealed.ok()) << sealed.error();
    return sealed.ok() ? sealed.value() : std::string();
}

TEST_F(SecretCommands, ProtectedTextsOpenAcrossRunsWithTheSameKeyFile) {
    const std::string sealed = protect(*file_keyring(folder_), "s3cr3t-pässword");
    EXPECT_EQ(sealed.find("s3cr3t"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "secret.key").c_str(), &info), 0);
    // Only the owner may read or write the key file.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    // A later run of the program reads the same key file.
    auto later = file_keyring(folder_);
    EXPECT_EQ(answer(answer_unprotect_secret, *later, "unprotect_secret", json{{"sealed", sealed}}),
              "<ok: \"s3cr3t-pässword\">");

    const std::string through_command =
        answer(answer_protect_secret, *later, "protect_secret", json{{"plain", "x"}});
    // The reply is "<ok: " + JSON + ">", so substr(5, size - 6) drops 5 characters in front and 1
    // behind: "<ok: \"a\">" (10 characters) gives "\"a\"".
    ASSERT_EQ(through_command.substr(0, 5), "<ok: ");
    const std::string text =
        json::parse(through_command.substr(5, through_command.size() - 6)).get<std::string>();
    EXPECT_EQ(answer(answer_unprotect_secret, *later, "unprotect_secret", json{{"sealed", text}}),
              "<ok: \"x\">");
}

TEST_F(SecretCommands, TextsThatCannotBeOpenedFailWithTheReason) {
    auto keyring = file_keyring(folder_);
    const std::string sealed = protect(*keyring, "secret");
    // A keyring with its own key file in a subfolder, standing for another user.
    auto other_user = file_keyring(folder_ / "other");
    std::string tampered = sealed;
    // Swapping the character at index 10 between 'A' and 'B' keeps the text valid Base64 but
    // changes the sealed bytes, so it must fail as altered, not as malformed.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    const struct {
        SecretKeyring* keyring;
        std::string sealed;
        std::string failure;
    } cases[] = {
        {other_user.get(), sealed, "it was protected with another key or has been altered"},
        {keyring.get(), tampered, "it was protected with another key or has been altered"},
        {keyring.get(), "hunter2", "the text is not valid Base64"},
        {keyring.get(), "", "the text is too short to be a protected secret"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(answer_unprotect_secret, *c.keyring, "unprotect_secret",
                         json{{"sealed", c.sealed}}),
                  "Failed to unprotect secret: " + c.failure)
            << c.sealed;
    }
}

TEST_F(SecretCommands, WithoutAnyKeyStoreNothingIsSealed) {
    // The key file's folder cannot be made: a file stands in its way.
    { std::ofstream(folder_ / "blocked") << "x"; }
    // A folder cannot be made below a regular file, so the only store fails and the keyring has
    // none to fall back on.
    auto keyring = file_keyring(folder_ / "blocked" / "vintrel");
    const std::string reply =
        answer(answer_protect_secret, *keyring, "protect_secret", json{{"plain", "secret"}});
    EXPECT_EQ(
        reply.rfind(
            "Failed to protect secret: no key store is available: cannot read the key file ", 0),
        0U)
        << reply;
    // The reply already says "secret" in its wording, so the check looks for the plain text
    // followed by a quote, as it would stand in quoted JSON.
    EXPECT_EQ(reply.find("secret\""), std::string::npos);
}

TEST_F(SecretCommands, ArgumentFailuresUseTheChannelTexts) {
    auto keyring = file_keyring(folder_);
    // Keys are matched exactly ("Plain" leaves plain missing), a wrong JSON type names the value
    // that was found, and a bytes payload is refused where a keyed value is needed.
    const struct {
        Answerer run;
        const char* command;
        const char* key;
        CommandPayload payload;
        std::string reason;
    } cases[] = {
        {answer_protect_secret, "protect_secret", "plain", json::object(),
         "command protect_secret missing required key plain"},
        {answer_protect_secret, "protect_secret", "plain", json{{"plain", 5}},
         "invalid type: integer `5`, expected a string"},
        {answer_protect_secret, "protect_secret", "plain", json{{"Plain", "x"}},
         "command protect_secret missing required key plain"},
        {answer_unprotect_secret, "unprotect_secret", "sealed", json{{"sealed", nullptr}},
         "invalid type: null, expected a string"},
        {answer_unprotect_secret, "unprotect_secret", "sealed", std::vector<std::uint8_t>{1, 2},
         "command unprotect_secret expected a value for key sealed but the IPC call used a bytes "
         "payload"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(c.run, *keyring, c.command, c.payload), std::string("invalid args `") +
                                                                     c.key + "` for command `" +
                                                                     c.command + "`: " + c.reason);
    }
    // An argument failure touches no key store.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "secret.key"));
}

TEST_F(SecretCommands, TheDispatcherTakesBothCommandsWithTheUsersKeyFile) {
    // No Secret Service here: the user's key goes to $XDG_DATA_HOME/vintrel.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    // The commands are answered from the keyring's own thread.
    const auto dispatch = [](const char* name, json payload) {
        return test::run_command(name, std::move(payload));
    };
    // With XDG_DATA_HOME pointing at the temporary folder, the key file is made in its vintrel
    // subfolder.
    const CommandReply sealed = dispatch("protect_secret", json{{"plain", "pw"}});
    ASSERT_TRUE(sealed.ok) << sealed.json;
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "vintrel" / "secret.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // The parsed value of the sealed reply goes back unchanged as the sealed argument.
    const CommandReply plain = dispatch("unprotect_secret", json{{"sealed", sealed.parsed()}});
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.json, "\"pw\"");
}

}  // namespace
}  // namespace vintrel
