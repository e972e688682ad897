/*
 * Declares the greeting builder that the page's greet command calls.
 */
#pragma once

#include <string>
#include <string_view>

namespace vintrel {

std::string greet(std::string_view name);

}  // namespace vintrel
