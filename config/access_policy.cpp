/*
 * Decides which commands the page may call and where it may navigate. build_access_tables copies
 * the fixed grants once into an AccessTables, which the other functions only read. admit_command
 * sends the program's own commands to their handler, but only from its own page. Platform commands
 * also need a window label that matches the pattern and a granted name. decide_navigation shows
 * the program's own pages and sends URLs in the opener scope outside.
 */
#include "access_policy.hpp"

#include <algorithm>
#include <cctype>

#include "access_grants.hpp"
#include "identity.hpp"

namespace vintrel {

AccessTables build_access_tables() {
    AccessTables tables;
    for (auto command : granted_platform_commands()) tables.granted_commands.emplace_back(command);
    // Sorted so that admit_command can binary_search it; std::less<> there compares a string with
    // a string_view without building a string.
    std::ranges::sort(tables.granted_commands);
    tables.window_pattern = granted_window_pattern;
    for (auto pattern : opener_url_patterns()) tables.opener_url_scope.emplace_back(pattern);
    return tables;
}

bool is_platform_command(std::string_view command) { return command.starts_with("plugin:"); }

bool is_own_page(std::string_view page_url) {
    if (!page_url.starts_with(page_origin)) return false;
    auto rest = page_url.substr(page_origin.size());
    // "vintrel://localhost.example/" or "vintrel://localhost:1/" is someone else.
    return rest.empty() || rest.front() == '/';
}

Admission admit_command(const AccessTables& tables, std::string_view command,
                        std::string_view window_label, std::string_view page_url) {
    const bool own_page = is_own_page(page_url);
    if (!is_platform_command(command)) return own_page ? Admission::to_handler : Admission::refused;
    // A granted platform command from the program's own page is still refused in any window whose
    // label does not match the pattern.
    if (!own_page || !glob_match(tables.window_pattern, window_label)) return Admission::refused;
    const bool granted =
        std::ranges::binary_search(tables.granted_commands, command, std::less<>{});
    return granted ? Admission::admitted : Admission::refused;
}

std::string refusal_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

std::optional<std::string> check_opener_scope(const AccessTables& tables, std::string_view url) {
    // Schemes are case-insensitive; the patterns are written in lower case.
    std::string normalized(url);
    auto colon = normalized.find(':');
    if (colon != std::string::npos) {
        for (std::size_t i = 0; i < colon; ++i)
            normalized[i] =
                static_cast<char>(std::tolower(static_cast<unsigned char>(normalized[i])));
    }
    for (const auto& pattern : tables.opener_url_scope)
        if (glob_match(pattern, normalized)) return std::nullopt;
    return "Not allowed to open url " + std::string(url);
}

Navigation decide_navigation(const AccessTables& tables, std::string_view url) {
    // A download link the page made ("blob:vintrel://localhost/…") is the page's own data.
    constexpr std::string_view blob = "blob:";
    if (is_own_page(url) || (url.starts_with(blob) && is_own_page(url.substr(blob.size()))))
        return Navigation::show;
    // A returned message means the URL is out of scope, so an engaged optional refuses the
    // navigation.
    return check_opener_scope(tables, url) ? Navigation::refuse : Navigation::open_outside;
}

// "?" matches any one character and "*" any run, the empty one included. On a mismatch the search
// goes back to just after the last star and lets it take one more character of the text. For "a*c"
// against "abcc", the first c matches only as a false start; backing up twice brings the c onto
// the last character, and the match holds.
bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;  // in the pattern
    std::size_t t = 0;  // in the text
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace vintrel
