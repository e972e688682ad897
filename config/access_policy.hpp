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

// The page's Content-Security-Policy, sent with every asset of the program's scheme:
// scripts, styles and images from the program itself; no frames, no plugins, no form
// posts; the page reaches the network only through the host.
inline constexpr const char* page_content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; "
    "frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// X-Content-Type-Options, also sent with every answer of the scheme: the engine takes an answer
// for the type it is given and never guesses another, so only what is typed as a script runs
// and only what is typed text/css applies. `script-src 'self'` alone would run any answer of the
// program's own origin that page script names in a <script> element.
inline constexpr const char* page_content_type_options = "nosniff";

// What becomes of a navigation of the window (or of a frame in it) to an address.
enum class Navigation {
    show,          // the program's own page, or a download of its own data
    open_outside,  // handed to the system, as the opener would open it
    refuse,
};

// Only the program's own page is shown. What the opener admits (a link to a web page,
// a mail address) goes to the system instead of replacing the page; anything else, a
// local file dropped onto the window among it, is refused.
Navigation decide_navigation(const AccessTables& tables, std::string_view url);

// '*' matches any run of characters, '?' one character; the rest literally.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace vintrel
