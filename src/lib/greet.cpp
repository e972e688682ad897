/*
 * Builds the greeting text with the name placed unchanged inside.
 */
#include "greet.hpp"

namespace vintrel {

std::string greet(std::string_view name) {
    std::string text = "Hello, ";
    text += name;
    text += "! Greetings from the C++ host :)";
    return text;
}

}  // namespace vintrel
