/*
 * Checks the Base64 codec and the sealing of secrets under a SecretKey. The seal helper records a
 * failed seal and returns an empty text. The open_text helper folds success or failure into one
 * string, so a single EXPECT_EQ compares either outcome. A sealed text is Base64 of a box whose
 * first byte is the format version, followed by nonce, cipher text and tag. The tests flip, cut
 * and forge that box to reach each refusal reason.
 */
#include "secret_seal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "secret_base64.hpp"

namespace vintrel {
namespace {

// open_secret gives this one reason both for a wrong key and for any changed byte after the
// version, so the tests expect it in both cases.
const std::string altered = "it was protected with another key or has been altered";

// Keys made with different fill values differ in every byte but the first.
SecretKey key_of(std::uint8_t fill) {
    SecretKey key{};
    key.fill(fill);
    key[0] = 0x5A;
    return key;
}

std::string seal(const SecretKey& key, std::string_view plain) {
    auto sealed = seal_secret(key, plain);
    EXPECT_TRUE(sealed.ok()) << sealed.error();
    return sealed.ok() ? sealed.value() : std::string();
}

std::string open_text(const std::vector<SecretKey>& keys, std::string_view sealed) {
    auto plain = open_secret(keys, sealed);
    return plain.ok() ? plain.value() : "<failed: " + plain.error() + ">";
}

TEST(Base64, EncodesAndStrictlyDecodesTheStandardAlphabet) {
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {"\xfb\xff", "+/8="}};
    for (const auto& [plain, text] : vectors) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(base64_encode(bytes), text);
        const auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded.has_value()) << text;
        EXPECT_EQ(*decoded, bytes) << text;
    }
    // Rejected: padding that is missing, short, misplaced or followed by more data, a newline or
    // leading space, and characters outside the standard alphabet such as '-' and '_'.
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", " Zm9v", "Zm9-", "Zm_v", "Zm=v", "===="}) {
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
    }
}

TEST(SecretSeal, RoundTripsAnyTextWithAFreshNonceEachTime) {
    const auto key = key_of(7);
    const std::string texts[] = {"", "secret", "pässwörd ✓ \"quoted\" \\", std::string("a\0b", 3),
                                 std::string(10000, 'x')};
    for (const auto& text : texts) {
        const auto first = seal(key, text);
        const auto second = seal(key, text);
        // Sealing the same text twice with the same key must give different output, because each
        // seal uses a fresh nonce.
        EXPECT_NE(first, second) << "the same nonce was used twice";
        const auto box = *base64_decode(first);
        // Texts shorter than six bytes are skipped, since so short a run could occur in the box by
        // chance.
        if (text.size() >= 6) {
            EXPECT_EQ(std::string(box.begin(), box.end()).find(text), std::string::npos);
        }
        EXPECT_EQ(open_text({key}, first), text);
        EXPECT_EQ(open_text({key}, second), text);
    }
}

TEST(SecretSeal, AnyChangedByteIsDetected) {
    const auto key = key_of(7);
    const auto box = *base64_decode(seal(key, "hunter2"));
    // Every byte: format version, nonce, cipher text and tag.
    for (std::size_t i = 0; i < box.size(); ++i) {
        auto changed = box;
        changed[i] ^= 0x01;
        const auto result = open_text({key}, base64_encode(changed));
        const std::string expected =
            i == 0 ? "<failed: unknown format version 0>" : "<failed: " + altered + ">";
        EXPECT_EQ(result, expected) << "byte " << i;
    }
    // Cut short by one byte: the tag no longer matches.
    const std::vector<std::uint8_t> shorter(box.begin(), box.end() - 1);
    EXPECT_EQ(open_text({key}, base64_encode(shorter)), "<failed: " + altered + ">");
}

TEST(SecretSeal, OpensWithTheKeyThatSealedOnly) {
    const auto right = key_of(1);
    const auto wrong = key_of(2);
    const auto sealed = seal(right, "secret");
    EXPECT_EQ(open_text({wrong}, sealed), "<failed: " + altered + ">");
    EXPECT_EQ(open_text({}, sealed), "<failed: " + altered + ">");
    // Keys are tried in turn, so a wrong key ahead of the right one does not stop the text from
    // opening. An empty key list fails like a wrong key.
    EXPECT_EQ(open_text({wrong, right}, sealed), "secret");
}

TEST(SecretSeal, RejectsTextsThatAreNoSealedSecret) {
    const auto key = key_of(1);
    // Twenty-nine zero bytes are long enough to pass the length check, so the version byte set to
    // 2 is what gets refused.
    std::vector<std::uint8_t> future_format(1 + 12 + 16, 0);
    future_format[0] = 2;
    // An empty text and valid Base64 that decodes to too few bytes share the length reason. The
    // space makes "plain password" invalid Base64.
    const std::pair<std::string, std::string> cases[] = {
        {"", "the text is too short to be a protected secret"},
        {"plain password", "the text is not valid Base64"},
        {"c2VjcmV0", "the text is too short to be a protected secret"},
        {base64_encode(future_format), "unknown format version 2"},
    };
    for (const auto& [sealed, reason] : cases) {
        EXPECT_EQ(open_text({key}, sealed), "<failed: " + reason + ">") << sealed;
    }
}

}  // namespace
}  // namespace vintrel
