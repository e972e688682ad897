#pragma once

#include <string>

namespace vintrel {

// The system's message for an error number, then " (os error {code})".
std::string os_error_text(int code);

}  // namespace vintrel
