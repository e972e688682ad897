#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Which platform commands ("plugin:<service>|<command>") the page may call.
// Built once at start-up, read-only afterwards.
struct AccessTables {
    std::vector<std::string> granted_commands;  // sorted
    std::string window_pattern;                 // the one window every grant names
    std::vector<std::string> opener_url_scope;  // glob patterns on the whole URL
};

AccessTables build_access_tables();

enum class Admission {
    to_handler,  // an application command from the program's own page
    admitted,    // a granted platform command
    refused,
};

Admission admit_command(const AccessTables& tables, std::string_view command,
                        std::string_view window_label, std::string_view page_url);

bool is_platform_command(std::string_view command);
// True for pages served from the program's application-local origin.
bool is_own_page(std::string_view page_url);

std::string refusal_text(std::string_view command);
std::string not_found_text(std::string_view command);

// Nothing when the opener may open the URL; else the failure text.
std::optional<std::string> check_opener_scope(const AccessTables& tables, std::string_view url);

// Whether the window may show a document from this address. Local files are
// never shown: a file dropped onto the window would otherwise replace the page.
bool may_navigate_to(std::string_view url);

// '*' matches any run of characters, '?' one character; the rest literally.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace vintrel
