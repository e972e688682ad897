#include "proxy_env.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vintrel {
namespace {

EnvLookup env_of(std::map<std::string, std::string> variables) {
    // The map is moved into the closure, so the lookup keeps its own copy; an absent name answers
    // nullopt, unlike a name set to an empty string.
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ChooseProxy, PicksTheVariableOfTheSchemeWithFallbacks) {
    const struct {
        std::map<std::string, std::string> env;
        const char* scheme;
        const char* proxy;
    } cases[] = {
        {{}, "http", ""},
        {{{"HTTP_PROXY", "http://up:1"}, {"http_proxy", "http://low:1"}}, "http", "http://up:1"},
        {{{"http_proxy", "http://low:1"}}, "http", "http://low:1"},
        {{{"http_proxy", "low:3128"}}, "http", "http://low:3128"},
        {{{"HTTP_PROXY", "http://p:1"}}, "https", ""},
        {{{"HTTPS_PROXY", "http://s:1"}, {"HTTP_PROXY", "http://p:1"}}, "https", "http://s:1"},
        {{{"https_proxy", "http://s:1"}}, "https", "http://s:1"},
        {{{"ALL_PROXY", "socks5://a:1"}}, "https", "socks5://a:1"},
        {{{"all_proxy", "http://a:1"}}, "http", "http://a:1"},
        {{{"HTTP_PROXY", ""}, {"ALL_PROXY", "http://a:1"}}, "http", "http://a:1"},
        {{{"HTTP_PROXY", "ftp://x:1"}, {"ALL_PROXY", "http://a:1"}}, "http", "http://a:1"},
        // the upper-case name wins even when unusable; the lower-case one is not tried
        {{{"HTTP_PROXY", "::bad::"}, {"http_proxy", "http://low:1"}}, "http", ""},
        {{{"HTTP_PROXY", "http://p:1"}, {"REQUEST_METHOD", "GET"}}, "http", ""},
        {{{"ALL_PROXY", "http://a:1"}, {"REQUEST_METHOD", ""}}, "https", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_proxy(c.scheme, env_of(c.env)).proxy, c.proxy) << c.scheme;
}

TEST(ChooseProxy, NoProxyListIsTrimmed) {
    const auto choice =
        choose_proxy("http", env_of({{"HTTP_PROXY", "http://p:1"},
                                     {"NO_PROXY", " localhost , .example.org,,10.0.0.0/8 "}}));
    // Each entry is trimmed of spaces, and the empty entry between two commas is dropped.
    EXPECT_EQ(choice.no_proxy, "localhost,.example.org,10.0.0.0/8");
    // Without NO_PROXY, the lower-case no_proxy is used.
    EXPECT_EQ(
        choose_proxy("http", env_of({{"HTTP_PROXY", "http://p:1"}, {"no_proxy", "a"}})).no_proxy,
        "a");
}

}  // namespace
}  // namespace vintrel
