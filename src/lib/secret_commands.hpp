#pragma once

#include <string>
#include <string_view>

#include "command_dispatch.hpp"
#include "result.hpp"
#include "secret_keyring.hpp"

namespace vintrel {

// "protect_secret" {plain}: the text sealed with the user's key, for the page to
// keep in its storage instead of the clear text.
Result<std::string> protect_secret(SecretKeyring& keyring, std::string_view plain);

// "unprotect_secret" {sealed}: the clear text back. Fails with
// "Failed to unprotect secret: {reason}" for a text it cannot open.
Result<std::string> unprotect_secret(SecretKeyring& keyring, std::string_view sealed);

// Dispatcher entries: read the argument, run against `keyring`, answer the command.
void answer_protect_secret(PageCommand& command, SecretKeyring& keyring);
void answer_unprotect_secret(PageCommand& command, SecretKeyring& keyring);

// The same with the keyring of the user running the program.
void run_protect_secret(PageCommand& command);
void run_unprotect_secret(PageCommand& command);

}  // namespace vintrel
