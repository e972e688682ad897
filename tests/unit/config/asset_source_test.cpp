/*
 * Checks that AssetSource hands back an entry's decompressed bytes only for an exact path match.
 * It also checks that brotli_decode accepts nothing but a complete stream, and that content types
 * come from image bytes, or else from the file extension. The fixture compresses its inputs with
 * the Brotli encoder at quality 5, so the tests run against real streams.
 */
#include "asset_source.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel {
namespace {

std::vector<unsigned char> compress(const std::string& plain) {
    // The buffer gets the encoder's bound plus some slack. The size goes in as the buffer's
    // capacity and comes back as the number of bytes written, which the resize keeps.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                      reinterpret_cast<const uint8_t*>(plain.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

std::string as_text(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Larger than several 4 KiB working buffers, compressed and not: random-ish bytes.
std::string big_text() {
    std::string text;
    unsigned state = 12345;
    // With a fixed seed and a multiply-and-add step, every run builds the same 100000 letters,
    // each from a to z.
    for (int i = 0; i < 100'000; ++i) {
        state = state * 1103515245 + 12345;
        text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

class AssetSourceTest : public ::testing::Test {
  protected:
    std::string big = big_text();
    std::vector<unsigned char> index = compress("<!doctype html><title>Vintrel</title>");
    std::vector<unsigned char> script = compress(big);
    std::vector<unsigned char> empty = compress("");
    std::vector<AssetEntry> entries{
        {"/assets/app.js", script},
        {"/empty.txt", empty},
        {"/index.html", index},
        {"/logo.png", index},  // entries may share their bytes
    };
    AssetSource source{AssetDescriptor{entries}};
};

TEST_F(AssetSourceTest, GetDecompressesTheEntryWithExactlyThatPath) {
    EXPECT_EQ(as_text(*source.get("/index.html")), "<!doctype html><title>Vintrel</title>");
    EXPECT_EQ(as_text(*source.get("/assets/app.js")), big);
    EXPECT_EQ(source.get("/empty.txt")->size(), 0u);
    // Comparing the two results checks that the shared bytes decode alike under either path.
    EXPECT_EQ(source.get("/logo.png"), source.get("/index.html"));
}

TEST_F(AssetSourceTest, GetAnswersNothingForAnyOtherPath) {
    // Matching is exact, so a change of case, a missing or extra slash, the root, or a longer or
    // shorter name all miss.
    for (const char* path : {"/INDEX.HTML", "/Index.html", "index.html", "/index.html/", "/", "",
                             "/assets/app.js.map", "/assets/app"})
        EXPECT_EQ(source.get(path), std::nullopt) << path;
}

TEST(BrotliDecode, RejectsStreamsThatDoNotDecodeCompletely) {
    auto good = compress(big_text());
    // Half the stream, one extra zero byte, one flipped byte in the middle and an empty input must
    // all give nothing rather than partial output.
    auto truncated =
        std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    auto trailing = good;
    trailing.push_back(0x00);
    auto corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0xff;
    EXPECT_TRUE(brotli_decode(good).has_value());
    EXPECT_EQ(brotli_decode(truncated), std::nullopt);
    EXPECT_EQ(brotli_decode(trailing), std::nullopt);
    EXPECT_EQ(brotli_decode(corrupt), std::nullopt);
    EXPECT_EQ(brotli_decode({}), std::nullopt);
}

TEST(ContentType, ImagesByTheirBytesOtherFilesByName) {
    const std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    const std::vector<unsigned char> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F'};
    const std::vector<unsigned char> text = {'h', 'i'};
    struct Case {
        const char* path;
        const std::vector<unsigned char>& bytes;
        std::string_view expected;
    };
    // Files that are not images are typed by extension alone, and an unknown or missing extension
    // falls back to application/octet-stream.
    const Case cases[] = {
        {"/index.html", text, "text/html"},
        {"/assets/index-C7X3.js", text, "text/javascript"},
        {"/assets/index-DG50.css", text, "text/css"},
        {"/assets/logo.png", png, "image/png"},
        {"/assets/email.png", jpeg, "image/jpeg"},  // a JPEG under a .png name
        {"/vite.svg", text, "image/svg+xml"},
        {"/data.bin", text, "application/octet-stream"},
        {"/no-extension", text, "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.expected) << c.path;
}

}  // namespace
}  // namespace vintrel
