/*
 * Picks a proxy for a URL scheme from the environment. choose_proxy looks up the scheme's own
 * variable and falls back to ALL_PROXY, trying each name in upper case before lower. It keeps an
 * address only when curl's URL parser reads it and its scheme is http, https, socks5 or socks5h.
 * The NO_PROXY list is passed on with each entry's blanks trimmed.
 */
#include "proxy_env.hpp"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace vintrel {
namespace {

std::optional<std::string> lookup(const EnvLookup& env, const char* upper, const char* lower) {
    if (auto value = env(upper)) return value;
    return env(lower);
}

// A proxy address as written in the variable, or empty when it cannot be read as one.
std::string proxy_address(const std::optional<std::string>& value) {
    if (!value || value->empty()) return {};
    std::string address = value->find("://") == std::string::npos ? "http://" + *value : *value;
    std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url(), curl_url_cleanup);
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return {};
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    const std::string name = scheme;
    curl_free(scheme);
    if (name != "http" && name != "https" && name != "socks5" && name != "socks5h") return {};
    return address;
}

std::string trimmed_list(const std::string& list) {
    std::string out;
    std::size_t start = 0;
    // "<=" so that the piece after the last comma is looked at too; blank pieces are dropped, so
    // "a, ,b" gives "a,b" and an empty list gives "".
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::size_t a = start;
        std::size_t b = end;
        while (a < b && std::isspace(static_cast<unsigned char>(list[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(list[b - 1]))) --b;
        if (b > a) {
            if (!out.empty()) out += ',';
            out.append(list, a, b - a);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

ProxyChoice choose_proxy(std::string_view scheme, const EnvLookup& env) {
    if (env("REQUEST_METHOD")) return {};
    ProxyChoice choice;
    const bool secure = scheme == "https";
    choice.proxy = proxy_address(secure ? lookup(env, "HTTPS_PROXY", "https_proxy")
                                        : lookup(env, "HTTP_PROXY", "http_proxy"));
    // Only an empty result is tested, so a scheme variable that is set but cannot be read as a
    // proxy also falls back to ALL_PROXY.
    if (choice.proxy.empty()) choice.proxy = proxy_address(lookup(env, "ALL_PROXY", "all_proxy"));
    if (choice.proxy.empty()) return {};
    // Read only once a proxy has been chosen; without a proxy there is nothing to exempt.
    if (auto list = lookup(env, "NO_PROXY", "no_proxy")) choice.no_proxy = trimmed_list(*list);
    return choice;
}

}  // namespace vintrel
