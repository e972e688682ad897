#include "request_url.hpp"

#include <cctype>
#include <memory>

#include <curl/curl.h>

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

std::string scheme_not_allowed(const std::string& url) {
    return "builder error for url (" + url + "): URL scheme is not allowed";
}

}  // namespace

std::string url_scheme(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != ':') {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        ++i;
    }
    if (i == 0 || i == text.size()) return {};
    return lower(std::string(text.substr(0, i)));
}

Result<std::string> read_request_url(std::string_view text) {
    const std::string scheme = url_scheme(text);
    if (scheme.empty()) return Failure{"builder error: relative URL without a base"};

    UrlHandle url(curl_url());
    const std::string owned(text);
    const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
    std::string host;
    if (parsed == CURLUE_OK) {
        host = lower(get_part(url.get(), CURLUPART_HOST));
        if (!host.empty()) curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0);
    }
    if (scheme != "http" && scheme != "https") {
        return Failure{scheme_not_allowed(parsed == CURLUE_OK ? get_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT)
                                                              : scheme + owned.substr(scheme.size()))};
    }
    if (parsed == CURLUE_NO_HOST) return Failure{"builder error: empty host"};
    if (parsed != CURLUE_OK) return Failure{std::string("builder error: ") + lower(curl_url_strerror(parsed))};
    const std::string normalised = get_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
    if (host.empty()) return Failure{scheme_not_allowed(normalised)};
    return normalised;
}

}  // namespace vintrel
