#include "reply_limit.hpp"

namespace vintrel {
namespace {

std::string megabytes(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    return std::to_string((bytes + mib - 1) / mib) + " MB";
}

}  // namespace

std::string too_large_reason(std::size_t size) {
    const std::string limit = megabytes(max_reply_body);
    if (size == 0)
        return "error decoding response body: the response is too large to show here (more than " +
               limit + ", the most this program shows)";
    return "error decoding response body: the response is too large to show here (" +
           megabytes(size) + ", more than the " + limit + " this program shows)";
}

}  // namespace vintrel
