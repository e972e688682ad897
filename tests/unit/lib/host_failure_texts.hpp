#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vintrel::test {

// The failure text of that name from tests/host_failure_texts.json (the one list the page's hint
// rules are checked against too), each {placeholder} replaced by its value. Throws when the name
// is unknown or a placeholder has no value.
std::string host_failure_text(std::string_view name,
                              const std::map<std::string, std::string, std::less<>>& values);

}  // namespace vintrel::test
