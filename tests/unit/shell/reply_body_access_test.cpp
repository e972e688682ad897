#include "reply_body_access.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vintrel {
namespace {

TEST(ReplyBodyAccess, NamesTheIdOnlyUnderItsOwnPath) {
    EXPECT_EQ(reply_body_id("/reply-body/0123456789abcdef0123456789abcdef"),
              "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(reply_body_id("/reply-body/"), "");
    for (std::string_view path : {"/index.html", "/reply-body", "/assets/reply-body/x", ""})
        EXPECT_FALSE(reply_body_id(path)) << path;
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
