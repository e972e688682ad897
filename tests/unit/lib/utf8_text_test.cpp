#include "utf8_text.hpp"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequence) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},             // byte-order mark kept
        {"caf\xE9!", "caf" + r + "!"},                    // ISO-8859-1 é
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "é€😀"},  // valid 2, 3 and 4 byte forms
        {"\xE2\x82", r},                                  // truncated at the end: one replacement
        {"\xE2\x82x", r + "x"},                           // truncated before ASCII
        {"\xF0\x9F\x98", r},                              // truncated 4-byte form
        {"\xC0\xAF", r + r},                              // overlong lead: each byte alone
        {"\xED\xA0\x80", r + r + r},                      // surrogate: lead then two strays
        {"\xF4\x90\x80\x80", r + r + r + r},              // above U+10FFFF
        {"\x80\xBF", r + r},                              // stray continuations
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"},  // Unicode's own example
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text);
}

TEST(Utf8Lossy, LongValidTextComesBackUnchanged) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "abcdefg é 😀 ";
    EXPECT_EQ(utf8_lossy(text), text);
    EXPECT_EQ(utf8_lossy(text + "\xFF"), text + "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vintrel
