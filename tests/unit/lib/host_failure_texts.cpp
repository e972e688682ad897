/*
 * Loads the named failure text from the JSON file whose path is compiled in as
 * VINTREL_HOST_FAILURE_TEXTS. It reads the file again on every call and fills each {placeholder}
 * from the given map.
 */
#include "host_failure_texts.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vintrel::test {

std::string host_failure_text(std::string_view name,
                              const std::map<std::string, std::string, std::less<>>& values) {
    std::ifstream file(VINTREL_HOST_FAILURE_TEXTS);
    const auto texts = nlohmann::json::parse(file).at("texts");
    const auto found = texts.find(std::string(name));
    if (found == texts.end())
        throw std::invalid_argument("no host failure text named " + std::string(name));
    const auto& text = found->get_ref<const std::string&>();
    std::string filled;
    std::size_t from = 0;
    // Appends the text before each placeholder, then its value, in order. For "reach {host}" with
    // host=x, the result is "reach x". A '{' with no later '}' ends the scan, and the rest is
    // copied unchanged.
    for (auto open = text.find('{'); open != std::string::npos; open = text.find('{', from)) {
        const auto close = text.find('}', open);
        if (close == std::string::npos) break;
        // The map's std::less<> comparator lets find take the string_view key directly.
        const auto value = values.find(std::string_view(text).substr(open + 1, close - open - 1));
        if (value == values.end())
            throw std::invalid_argument("no value for " + text.substr(open, close - open + 1));
        filled += text.substr(from, open - from) + value->second;
        from = close + 1;
    }
    return filled + text.substr(from);
}

}  // namespace vintrel::test
