#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment, read at the moment of the call.
std::optional<std::string> process_env(const char* name);

struct ProxyChoice {
    std::string proxy;     // empty: connect directly
    std::string no_proxy;  // comma-separated hosts reached directly
};

// The proxy for a URL of `scheme` from the proxy variables, each looked up in upper and
// then lower case. REQUEST_METHOD set (a CGI environment) means no proxy at all.
ProxyChoice choose_proxy(std::string_view scheme, const EnvLookup& env = process_env);

}  // namespace vintrel
