/*
 * Checks read_request_url, which turns URL text into a normalised absolute URL or a refusal
 * message, and the redirect helpers redirect_protocols and refused_redirect_text. Each test walks
 * a table of inputs and expected strings, so the exact wording of every error is part of what is
 * checked.
 */
#include "request_url.hpp"

#include <gtest/gtest.h>

#include "http_error.hpp"

namespace vintrel {
namespace {

// Normalisation shown here: scheme and host are lower-cased, and an empty path becomes "/". The
// https default port 443 is dropped while 8080 stays, and dot segments are resolved. Spaces,
// quotes, braces, apostrophes and non-ASCII characters are percent-encoded as UTF-8, while
// existing escapes are kept. Surrounding spaces and embedded tab and newline are removed.
TEST(ReadRequestUrl, NormalisesWhatItSends) {
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        {"HTTP://CDR.Example.ORG", "http://cdr.example.org/"},
        {"https://cdr.example.org:443/ehr?x=1", "https://cdr.example.org/ehr?x=1"},
        {"http://cdr.example.org:8080/a/./b/../c", "http://cdr.example.org:8080/a/c"},
        {"http://h/a b/é?q=x y&r=\"ö\"", "http://h/a%20b/%C3%A9?q=x%20y&r=%22%C3%B6%22"},
        {"http://h/{x}?v='1'", "http://h/%7Bx%7D?v=%271%27"},
        {"http://h/x%20y?a=%2F", "http://h/x%20y?a=%2F"},
        {" http://h/\tpath\n ", "http://h/path"},
        {"http://127.0.0.1:8090/mostrand/rest/openehr/v1/ehr",
         "http://127.0.0.1:8090/mostrand/rest/openehr/v1/ehr"},
    };
    for (const auto& c : cases) {
        auto url = read_request_url(c.text);
        // ASSERT stops at the first refused case, since there is then no URL to compare.
        ASSERT_TRUE(url.ok()) << c.text << ": " << url.error();
        EXPECT_EQ(url.value(), c.url) << c.text;
    }
}

// Text without a scheme counts as relative, the empty string included. Only http and https are
// accepted, and the refusal quotes the URL after normalisation, as the lower-cased host in the ftp
// case shows.
TEST(ReadRequestUrl, RefusesWhatItCannotSend) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"/ehr", "builder error: relative URL without a base"},
        {"cdr.example.org/ehr", "builder error: relative URL without a base"},
        {"", "builder error: relative URL without a base"},
        {"ftp://Files.example.org",
         "builder error for url (ftp://files.example.org/): URL scheme is not allowed"},
        {"file:///etc/passwd",
         "builder error for url (file:///etc/passwd): URL scheme is not allowed"},
        {"http://", "builder error: empty host"},
    };
    for (const auto& c : cases) {
        auto url = read_request_url(c.text);
        ASSERT_FALSE(url.ok()) << c.text;
        EXPECT_EQ(url.error(), c.reason) << c.text;
    }
}

// A NUL anywhere in the authority (host, user info or port) is refused as an invalid host, while
// in the path and query it is escaped as %00. The std::string literals keep the embedded NUL,
// which a plain const char* would cut off.
TEST(ReadRequestUrl, RefusesANulInTheHostAndEscapesItElsewhere) {
    using namespace std::string_literals;
    const std::string refused = "builder error: invalid host: it holds a NUL character";
    const struct {
        std::string text;
        std::string outcome;
    } cases[] = {
        {"http://127.0.0.1\0.example.org/ehr"s, refused},
        {"https://cdr.example.org\0/"s, refused},
        {"http://user\0@cdr.example.org/"s, refused},
        {"http://cdr.example.org:80\0/"s, refused},
        {"http://cdr.example.org/a\0b?c=\0d"s, "http://cdr.example.org/a%00b?c=%00d"},
    };
    for (const auto& c : cases) {
        auto url = read_request_url(c.text);
        // One comparison covers both outcomes: the URL when accepted, the error text when refused.
        EXPECT_EQ(url.ok() ? url.value() : url.error(), c.outcome) << c.text;
    }
}

// A redirect from https may only go to https, while one from http may go to either. The refusal
// names the target URL and the reason, and a disallowed scheme gets the same wording whichever
// scheme the redirect started from.
TEST(RedirectRules, FromHttpsOnlyHttpsAndTheRefusalSaysWhy) {
    EXPECT_STREQ(redirect_protocols("https"), "https");
    EXPECT_STREQ(redirect_protocols("http"), "http,https");
    const struct {
        const char* scheme;
        const char* target;
        const char* text;
    } cases[] = {
        {"https", "http://cdr.example.org/ehr",
         "error following redirect for url (http://cdr.example.org/ehr): a redirect from https "
         "to http is not followed"},
        {"https", "ftp://files.example.org/",
         "error following redirect for url (ftp://files.example.org/): URL scheme is not allowed"},
        {"http", "ftp://files.example.org/",
         "error following redirect for url (ftp://files.example.org/): URL scheme is not allowed"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_redirect_text(c.scheme, c.target), c.text);
}

}  // namespace
}  // namespace vintrel
