/*
 * Checks the program's icon files on disk against each other and against the window icon built
 * into the program. read_icon_file loads a file from VINTREL_ICONS_DIR, and read_ico splits an ICO
 * container into its directory entries. decode_png reads the PNG header fields stored in the file,
 * then decodes the image to 8-bit RGBA through libpng's simplified API. Together they let the
 * tests compare the declared sizes, the storage format and the exact pixels.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window_icon.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

// A missing or unreadable file yields an empty vector rather than an error, which then fails the
// tests' size and pixel checks.
bytes read_icon_file(const std::string& name) {
    std::ifstream in(std::string(VINTREL_ICONS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct rgba_image {
    unsigned width = 0;
    unsigned height = 0;
    png_byte colour_type = 0;
    png_byte bit_depth = 0;
    bytes pixels;
};

// Decodes a PNG to straight RGBA; also reports how the file itself stores pixels.
rgba_image decode_png(const bytes& file) {
    rgba_image out;
    // Bit depth and colour type come straight from IHDR: 8 signature bytes, chunk length and type
    // (8), then width and height (8) put bit depth at 24 and colour type at 25. 33 bytes covers
    // the signature plus the whole IHDR chunk. These fields tell how the file stores pixels,
    // whatever the RGBA conversion below produces.
    if (file.size() >= 33 && png_sig_cmp(file.data(), 0, 8) == 0) {
        out.bit_depth = file[24];
        out.colour_type = file[25];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A failed finish returns a default image, dropping even the header fields read above.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

struct ico_entry {
    unsigned width;
    unsigned height;
    unsigned planes;
    unsigned bits;
    bytes image;
};

// Little-endian reads: bytes 0x01 0x02 give 0x0201 = 513. There is no bounds check, so callers
// must keep at + 1 (at + 3 for le32) inside the buffer.
unsigned le16(const bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned le32(const bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

std::vector<ico_entry> read_ico(const bytes& file) {
    std::vector<ico_entry> entries;
    // An ICO header is a reserved 0, type 1, then the image count; any other header gives no
    // entries.
    if (file.size() < 6 || le16(file, 0) != 0 || le16(file, 2) != 1) return entries;
    const unsigned count = le16(file, 4);
    // Each 16-byte directory entry holds width and height bytes, planes at 4, bit count at 6, data
    // size at 8 and data offset at 12. The loop stops at a truncated directory, or at an entry
    // whose data would run past the end; that test is written as size > file.size() - offset so
    // the sum cannot overflow.
    for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const std::size_t at = 6 + 16 * i;
        const std::size_t size = le32(file, at + 8);
        const std::size_t offset = le32(file, at + 12);
        if (offset > file.size() || size > file.size() - offset) break;
        entries.push_back({file[at], file[at + 1], le16(file, at + 4), le16(file, at + 6),
                           bytes(file.begin() + offset, file.begin() + offset + size)});
    }
    return entries;
}

TEST(ProgramIcon, IcoGroupHoldsSixRgbaPngsInResourceOrder) {
    const auto entries = read_ico(read_icon_file("icon.ico"));
    const unsigned expected_sizes[] = {32, 16, 24, 48, 64, 256};
    ASSERT_EQ(entries.size(), std::size(expected_sizes));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const unsigned size = expected_sizes[i];
        const unsigned written = size == 256 ? 0 : size;  // the directory writes 256 as 0
        EXPECT_EQ(entries[i].width, written);
        EXPECT_EQ(entries[i].height, written);
        EXPECT_EQ(entries[i].planes, 1u);
        EXPECT_EQ(entries[i].bits, 32u);
        const auto png = decode_png(entries[i].image);
        // The PNG inside carries the real size, 256 included.
        EXPECT_EQ(png.width, size);
        EXPECT_EQ(png.height, size);
        EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
        EXPECT_EQ(png.bit_depth, 8);
    }
}

TEST(ProgramIcon, PackagingPngsHaveTheSizesTheirNamesSay) {
    const struct {
        const char* name;
        unsigned size;
    } cases[] = {{"16x16.png", 16},       {"24x24.png", 24},   {"32x32.png", 32},
                 {"48x48.png", 48},       {"64x64.png", 64},   {"128x128.png", 128},
                 {"128x128@2x.png", 256}, {"256x256.png", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = decode_png(read_icon_file(c.name));
        EXPECT_EQ(png.width, c.size);
        EXPECT_EQ(png.height, c.size);
        EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
    }
}

TEST(WindowIcon, Is32PixelRgbaOf4096Bytes) {
    EXPECT_EQ(vintrel::icons::window_icon_width, 32);
    EXPECT_EQ(vintrel::icons::window_icon_height, 32);
    // 32 × 32 pixels × 4 bytes each = 4096.
    EXPECT_EQ(vintrel::icons::window_icon_rgba().size(), 4096u);
}

TEST(WindowIcon, MatchesThe32PixelProgramIconPixelForPixel) {
    const auto rgba = vintrel::icons::window_icon_rgba();
    const bytes window(rgba.begin(), rgba.end());
    const auto entries = read_ico(read_icon_file("icon.ico"));
    ASSERT_FALSE(entries.empty());
    // Both the first ICO image (the 32 px one) and the packaging PNG must decode to exactly the
    // bytes the window icon embeds.
    EXPECT_EQ(decode_png(entries.front().image).pixels, window);
    EXPECT_EQ(decode_png(read_icon_file("32x32.png")).pixels, window);
}

}  // namespace
