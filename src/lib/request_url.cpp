#include "request_url.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace vintrel {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string get_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
    std::string result = text;
    curl_free(text);
    return result;
}

// Percent-encodes, after the authority, what may not stand in a request line as it is:
// controls, blanks, non-ASCII bytes and a few delimiters, as browsers do. Done on the
// text, since setting a part through libcurl would also rewrite existing escapes.
std::string encode_after_authority(const std::string& url, std::size_t scheme_size) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::size_t start = scheme_size + 1;
    if (url.compare(start, 2, "//") == 0) start = url.find_first_of("/?#", start + 2);
    if (start == std::string::npos) return url;
    std::string out = url.substr(0, start);
    out.reserve(url.size());
    bool query = false;
    for (std::size_t i = start; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '?' && !query) query = true;
        const auto byte = static_cast<unsigned char>(c);
        const std::string_view extra = query ? "\"<>'" : "\"<>`{}";
        if (byte <= 0x20 || byte >= 0x7F || extra.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[byte >> 4U];
            out += hex[byte & 0xFU];
        } else {
            out += c;
        }
    }
    return out;
}

// As browsers read a URL: surrounding controls and blanks dropped, tabs and line
// breaks inside removed.
std::string without_stray_whitespace(std::string_view text) {
    auto stray = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && stray(text.front())) text.remove_prefix(1);
    while (!text.empty() && stray(text.back())) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

std::string scheme_not_allowed(const std::string& url) {
    return "builder error for url (" + url + "): URL scheme is not allowed";
}

}  // namespace

std::string url_scheme(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != ':') {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        ++i;
    }
    if (i == 0 || i == text.size()) return {};
    return lower(std::string(text.substr(0, i)));
}

const char* redirect_protocols(std::string_view scheme) {
    return scheme == "https" ? "https" : "http,https";
}

Result<std::string> read_request_url(std::string_view text) {
    const std::string owned = without_stray_whitespace(text);
    const std::string scheme = url_scheme(owned);
    if (scheme.empty()) return Failure{"builder error: relative URL without a base"};

    UrlHandle url(curl_url());
    const std::string encoded = encode_after_authority(owned, scheme.size());
    // Everything after the authority is escaped by now; a NUL left in the host would end
    // the text libcurl reads, and the request would go to the host before it.
    if (encoded.find('\0') != std::string::npos)
        return Failure{"builder error: invalid host: it holds a NUL character"};
    const CURLUcode parsed =
        curl_url_set(url.get(), CURLUPART_URL, encoded.c_str(), CURLU_NON_SUPPORT_SCHEME);
    std::string host;
    if (parsed == CURLUE_OK) {
        host = lower(get_part(url.get(), CURLUPART_HOST));
        if (!host.empty()) curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0);
    }
    if (scheme != "http" && scheme != "https") {
        return Failure{scheme_not_allowed(
            parsed == CURLUE_OK ? get_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT)
                                : scheme + encoded.substr(scheme.size()))};
    }
    if (parsed == CURLUE_NO_HOST) return Failure{"builder error: empty host"};
    if (parsed != CURLUE_OK)
        return Failure{std::string("builder error: ") + lower(curl_url_strerror(parsed))};
    const std::string normalised = get_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
    if (host.empty()) return Failure{scheme_not_allowed(normalised)};
    return normalised;
}

}  // namespace vintrel
