/*
 * Turns page commands into sealing and opening of secrets with the user's keys. A dispatcher entry
 * reads one text argument from the command and passes it to protect_secret or unprotect_secret. It
 * then resolves the command with the result or rejects it with the failure text. Both operations
 * first ask the keyring for its keys, which it finds once per process. Protecting seals with the
 * sealing key, and unprotecting tries every opening key.
 */
#include "secret_commands.hpp"

#include "ipc_arguments.hpp"
#include "secret_seal.hpp"

namespace vintrel {
namespace {

// Prefixes a bare reason with the action. For example, "protect" and "no key store is available"
// give "Failed to protect secret: no key store is available".
Failure failed(std::string_view action, const std::string& reason) {
    return Failure{"Failed to " + std::string(action) + " secret: " + reason};
}

template <class Run>
void answer_text_command(PageCommand& command, std::string_view key, Run run) {
    auto argument = ipc_text_argument(command, key);
    // An argument error rejects the command before `run` is called, so the keyring is not asked
    // for keys.
    if (!argument.ok()) return command.answer.reject(argument.error());
    auto result = run(argument.value());
    if (!result.ok()) return command.answer.reject(result.error());
    command.answer.resolve(result.value());
}

}  // namespace

Result<std::string> protect_secret(SecretKeyring& keyring, std::string_view plain) {
    auto keys = keyring.keys();
    if (!keys.ok()) return failed("protect", keys.error());
    auto sealed = seal_secret(keys.value().sealing, plain);
    if (!sealed.ok()) return failed("protect", sealed.error());
    return sealed;
}

Result<std::string> unprotect_secret(SecretKeyring& keyring, std::string_view sealed) {
    auto keys = keyring.keys();
    if (!keys.ok()) return failed("unprotect", keys.error());
    auto plain = open_secret(keys.value().opening, sealed);
    if (!plain.ok()) return failed("unprotect", plain.error());
    return plain;
}

void answer_protect_secret(PageCommand& command, SecretKeyring& keyring) {
    answer_text_command(command, "plain",
                        [&](const std::string& plain) { return protect_secret(keyring, plain); });
}

void answer_unprotect_secret(PageCommand& command, SecretKeyring& keyring) {
    answer_text_command(command, "sealed", [&](const std::string& sealed) {
        return unprotect_secret(keyring, sealed);
    });
}

void run_protect_secret(PageCommand& command) {
    answer_protect_secret(command, user_secret_keyring());
}

void run_unprotect_secret(PageCommand& command) {
    answer_unprotect_secret(command, user_secret_keyring());
}

}  // namespace vintrel
