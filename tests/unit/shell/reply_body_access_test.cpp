/*
 * Tests the two guards on reply-body reads. reply_body_slice parses a path of the form
 * /reply-body/<id>/<offset> into an id and a starting offset. may_read_reply_body admits a request
 * by its method, the view's URL and an optional origin.
 */
#include "reply_body_access.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vintrel {
namespace {

TEST(ReplyBodyAccess, NamesTheIdAndOffsetOnlyUnderItsOwnPath) {
    // The parser accepts any id text, as the empty id in the last case shows.
    constexpr std::string_view id = "0123456789abcdef0123456789abcdef";
    const struct {
        std::string_view path;
        std::string_view id;
        std::uint64_t from;
    } named[] = {
        {"/reply-body/0123456789abcdef0123456789abcdef/0", id, 0},
        {"/reply-body/0123456789abcdef0123456789abcdef/4194304", id, 4194304},
        {"/reply-body/0123456789abcdef0123456789abcdef/18446744073709551615", id,
         18446744073709551615ULL},
        {"/reply-body//0", "", 0},
    };
    for (const auto& c : named) {
        const auto slice = reply_body_slice(c.path);
        ASSERT_TRUE(slice) << c.path;
        EXPECT_EQ(slice->id, c.id) << c.path;
        EXPECT_EQ(slice->from, c.from) << c.path;
    }
    // Refused: other paths, a missing id or offset, a sign, trailing characters, an extra segment
    // and a trailing slash.
    for (std::string_view path :
         {"/index.html", "/reply-body", "/assets/reply-body/x/0", "", "/reply-body/",
          "/reply-body/0123456789abcdef0123456789abcdef",
          "/reply-body/0123456789abcdef0123456789abcdef/",
          "/reply-body/0123456789abcdef0123456789abcdef/-1",
          "/reply-body/0123456789abcdef0123456789abcdef/+1",
          "/reply-body/0123456789abcdef0123456789abcdef/1x",
          "/reply-body/0123456789abcdef0123456789abcdef/0/0",
          "/reply-body/0123456789abcdef0123456789abcdef/18446744073709551616"})
        EXPECT_FALSE(reply_body_slice(path)) << path;
}

TEST(ReplyBodyAccess, OnlyThePagesOwnGetReadsABody) {
    constexpr std::string_view page = "vintrel://localhost/index.html";
    const struct {
        std::string_view method;
        std::string_view view_url;
        std::optional<std::string_view> origin;
        bool admitted;
    } cases[] = {
        {"GET", page, std::nullopt, true},
        {"GET", page, "vintrel://localhost", true},
        // A frame of another origin inside the page, sandboxed or loaded from elsewhere.
        {"GET", page, "null", false},
        {"GET", page, "http://127.0.0.1:8080", false},
        {"GET", page, "vintrel://localhost.example", false},
        // Another page in the view, or none.
        {"GET", "http://127.0.0.1:8080/", std::nullopt, false},
        {"GET", "vintrel://localhost.example/index.html", std::nullopt, false},
        {"GET", "", std::nullopt, false},
        {"POST", page, std::nullopt, false},
        {"DELETE", page, "vintrel://localhost", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(may_read_reply_body(c.method, c.view_url, c.origin), c.admitted)
            << c.method << " " << c.view_url << " " << c.origin.value_or("(no origin)");
}

}  // namespace
}  // namespace vintrel
