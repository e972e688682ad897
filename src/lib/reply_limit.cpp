/*
 * Formats the too-large failures shown to the page, giving sizes in mebibytes rounded up.
 */
#include "reply_limit.hpp"

namespace vintrel {

std::string megabytes(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    // Rounded up: 1 byte gives "1 MB", exactly 64 MiB gives "64 MB", and one byte more gives "65
    // MB".
    return std::to_string((bytes + mib - 1) / mib) + " MB";
}

std::string too_large_reason(std::size_t size, std::size_t bound, BodyBound which) {
    const bool kept = which == BodyBound::kept;
    const std::string what = kept ? "too large to keep" : "too large to show here";
    const std::string verb = kept ? "keeps" : "shows";
    const std::string limit = megabytes(bound);
    // A size of 0 means the size is unknown, so only the bound is named.
    if (size == 0)
        return "error decoding response body: the response is " + what + " (more than " + limit +
               ", the most this program " + verb + ")";
    return "error decoding response body: the response is " + what + " (" + megabytes(size) +
           ", more than the " + limit + " this program " + verb + ")";
}

}  // namespace vintrel
