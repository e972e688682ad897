#pragma once

#include <string>

namespace vintrel {

// Opens the address with the system's handler for its scheme, without waiting; a
// failure is only logged. The caller has checked the address against the opener's scope.
void open_with_system(const std::string& url);

}  // namespace vintrel
