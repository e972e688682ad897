/*
 * Checks the access policy against the tables built by build_access_tables. It covers which
 * commands each window and page may send, and whether a command is admitted by a platform grant or
 * goes to the application handler. It also covers the refusal texts, the schemes the opener may
 * hand on, the navigation verdicts of the main window and glob matching. Each case is a table row
 * checked in a loop, with its inputs streamed into the failure message.
 */
#include "access_policy.hpp"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

// This is the exact address the main window loads. The refusal rows vary its host, port or scheme
// to show that only this origin counts.
constexpr const char* own_page = "vintrel://localhost/index.html";

struct AdmissionCase {
    const char* command;
    const char* window;
    const char* page;
    Admission expected;
};

TEST(AccessPolicy, AdmitsByCommandWindowAndPage) {
    const auto tables = build_access_tables();
    // A granted plugin command is admitted only from the right window and page. Names without the
    // exact "plugin:" prefix, a capitalised "Plugin:" included, all go to the application handler,
    // but only when sent from the own page.
    const AdmissionCase cases[] = {
        // the page's own three platform commands
        {"plugin:opener|open_url", "main", own_page, Admission::admitted},
        {"plugin:clipboard-manager|write_text", "main", own_page, Admission::admitted},
        {"plugin:dialog|save", "main", own_page, Admission::admitted},
        {"plugin:window|title", "main", own_page, Admission::admitted},
        {"plugin:window|inner_size", "main", own_page, Admission::admitted},
        // outside the grants
        {"plugin:dialog|open", "main", own_page, Admission::refused},
        {"plugin:dialog|message", "main", own_page, Admission::refused},
        {"plugin:clipboard-manager|read_text", "main", own_page, Admission::refused},
        {"plugin:clipboard-manager|write_html", "main", own_page, Admission::refused},
        {"plugin:window|set_title", "main", own_page, Admission::refused},
        {"plugin:window|set_size", "main", own_page, Admission::refused},
        {"plugin:window|close", "main", own_page, Admission::refused},
        {"plugin:webview|create_webview_window", "main", own_page, Admission::refused},
        {"plugin:opener|open_path", "main", own_page, Admission::refused},
        {"plugin:", "main", own_page, Admission::refused},
        // a granted command from the wrong window or page
        {"plugin:dialog|save", "other", own_page, Admission::refused},
        {"plugin:dialog|save", "main", "https://example.com/", Admission::refused},
        {"plugin:dialog|save", "main", "vintrel://localhost.example.com/", Admission::refused},
        {"plugin:dialog|save", "main", "", Admission::refused},
        // application commands go to the handler from the own page only, whatever the name
        {"greet", "main", own_page, Admission::to_handler},
        {"no_such_command", "main", own_page, Admission::to_handler},
        {"Plugin:dialog|open", "main", own_page, Admission::to_handler},
        {"greet", "main", "https://example.com/index.html", Admission::refused},
        {"api_request", "main", "about:blank", Admission::refused},
        {"save_file", "main", "vintrel://localhost:8080/index.html", Admission::refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(admit_command(tables, c.command, c.window, c.page), c.expected)
            << c.command << " from " << c.window << " at " << c.page;
}

TEST(AccessPolicy, RefusalTextsNameTheCommand) {
    // The texts carry the command name exactly as given, with no case folding.
    EXPECT_EQ(refusal_text("plugin:dialog|open"), "Command plugin:dialog|open not allowed by ACL");
    EXPECT_EQ(not_found_text("Greet"), "Command Greet not found");
}

// Scheme matching ignores case, as the upper-case HTTPS row shows. The address must still begin
// with the scheme, and for http and https with two slashes.
TEST(AccessPolicy, OpenerScopeAdmitsFourSchemesOnly) {
    const auto tables = build_access_tables();
    for (const char* url : {"https://example.com/docs?q=1#x", "http://127.0.0.1:8080/",
                            "mailto:someone@example.com", "tel:+15551234", "HTTPS://EXAMPLE.COM/"})
        EXPECT_EQ(check_opener_scope(tables, url), std::nullopt) << url;
    // A leading space, a bare scheme or a single slash is refused. The refusal quotes the address
    // unchanged, the empty one too, which gives "Not allowed to open url " followed by nothing.
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "vintrel://localhost/",
          "http:/one-slash", "https", "", " https://leading.space/"})
        EXPECT_EQ(check_opener_scope(tables, url), std::string("Not allowed to open url ") + url)
            << url;
}

// Only the own origin and blobs made by it are shown, and web and mail addresses go out to the
// system. File, about, data and javascript addresses, foreign blobs, look-alike hosts, other ports
// and bare words are all refused.
TEST(AccessPolicy, TheWindowShowsOnlyItsOwnPage) {
    const auto tables = build_access_tables();
    const struct {
        const char* url;
        Navigation verdict;
    } cases[] = {
        {"vintrel://localhost/index.html", Navigation::show},
        {"vintrel://localhost/index.html#/ehr", Navigation::show},
        {"blob:vintrel://localhost/0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0", Navigation::show},
        {"https://example.com/docs", Navigation::open_outside},
        {"HTTP://127.0.0.1:8080/", Navigation::open_outside},
        {"mailto:someone@example.com", Navigation::open_outside},
        {"file:///home/user/report.csv", Navigation::refuse},
        {"FILE:///etc/hosts", Navigation::refuse},
        {"about:blank", Navigation::refuse},
        {"about:srcdoc", Navigation::refuse},
        {"data:text/html,<script>1</script>", Navigation::refuse},
        {"blob:https://example.com/0b1c2d3e", Navigation::refuse},
        {"vintrel://localhost.example/index.html", Navigation::refuse},
        {"vintrel://localhost:1/index.html", Navigation::refuse},
        {"javascript:alert(1)", Navigation::refuse},
        {"profile", Navigation::refuse},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_navigation(tables, c.url), c.verdict) << c.url;
}

TEST(AccessPolicy, GlobMatchesStarsAndSingleCharacters) {
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_FALSE(glob_match("main", "mai"));
    EXPECT_TRUE(glob_match("http://*", "http://"));
    EXPECT_TRUE(glob_match("a*b*c", "a-b-b-c"));
    EXPECT_FALSE(glob_match("a*b*c", "a-b-b-"));
    EXPECT_TRUE(glob_match("m?in", "main"));
}

}  // namespace
}  // namespace vintrel
