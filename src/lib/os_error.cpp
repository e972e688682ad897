#include "os_error.hpp"

#include <cstring>

namespace vintrel {

std::string os_error_text(int code) {
    char buffer[256];
    // GNU strerror_r: returns the message, which need not be in `buffer`.
    std::string text = strerror_r(code, buffer, sizeof buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace vintrel
