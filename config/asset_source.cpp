/*
 * Finds embedded page files by path in a sorted constant table, decompresses their stored Brotli
 * streams on request and picks a Content-Type for the bytes served. AssetSource::get
 * binary-searches the entries and passes the match to brotli_decode, which streams the compressed
 * bytes through fixed stack buffers and accepts only one complete stream. content_type_for first
 * checks the leading bytes for a known image format, then the file's extension, and otherwise
 * gives octet-stream.
 */
#include "asset_source.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace vintrel {

std::optional<std::vector<unsigned char>> AssetSource::get(std::string_view path) const {
    // The search is only correct while the table is sorted by path in byte order. lower_bound
    // finds the first entry not less than `path`, so the equality test tells a hit from its
    // neighbour.
    auto entries = descriptor_.entries;
    auto it = std::ranges::lower_bound(entries, path, std::less<>{}, &AssetEntry::path);
    if (it == entries.end() || it->path != path) return std::nullopt;
    return brotli_decode(it->stored);
}

std::optional<std::vector<unsigned char>> brotli_decode(std::span<const unsigned char> stored) {
    constexpr std::size_t chunk = 4096;
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;

    std::vector<unsigned char> out;
    // The compressed size is only a lower guess for the output; the vector still grows as chunks
    // are appended.
    out.reserve(stored.size());
    unsigned char in_buf[chunk];
    unsigned char out_buf[chunk];
    std::size_t consumed = 0;
    std::size_t avail_in = 0;
    const unsigned char* next_in = in_buf;
    for (;;) {
        // Input is refilled only once the decoder has used up the previous chunk. It is copied
        // 4096 bytes at a time, so a 10000-byte entry is fed as 4096, 4096 and 1808.
        if (avail_in == 0 && consumed < stored.size()) {
            avail_in = std::min(chunk, stored.size() - consumed);
            std::copy_n(stored.data() + consumed, avail_in, in_buf);
            consumed += avail_in;
            next_in = in_buf;
        }
        std::size_t avail_out = chunk;
        unsigned char* next_out = out_buf;
        auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                                    &next_out, nullptr);
        // Output from this call is kept before the result is examined, so bytes written on the
        // final call are not lost.
        out.insert(out.end(), out_buf, next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean the entry is not one stream.
                if (avail_in != 0 || consumed != stored.size()) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // All input has been fed and the decoder still wants more, so the stream ends
                // early; an empty entry ends here too.
                if (consumed == stored.size()) return std::nullopt;  // truncated
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            // Any decoder error makes the whole entry undecodable.
            default:
                return std::nullopt;
        }
    }
}

namespace {

bool starts_with_bytes(std::span<const unsigned char> bytes, std::string_view magic,
                       std::size_t at = 0) {
    // A buffer that is too short is no match, rather than a read past its end.
    if (bytes.size() < at + magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char m, unsigned char b) { return static_cast<unsigned char>(m) == b; });
}

std::string_view image_type_of(std::span<const unsigned char> bytes) {
    using namespace std::string_view_literals;
    if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts_with_bytes(bytes, "\xff\xd8\xff"sv)) return "image/jpeg";
    if (starts_with_bytes(bytes, "GIF87a"sv) || starts_with_bytes(bytes, "GIF89a"sv))
        return "image/gif";
    if (starts_with_bytes(bytes, "RIFF"sv) && starts_with_bytes(bytes, "WEBP"sv, 8))
        return "image/webp";
    if (starts_with_bytes(bytes, "\0\0\1\0"sv)) return "image/x-icon";
    return {};
}

// Only the last path segment counts, and only the text after its last dot: 'lib/app.min.js' gives
// 'js', 'v1.0/readme' gives nothing.
std::string_view extension_of(std::string_view path) {
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const unsigned char> bytes) {
    // A file's name can lie about its picture format; the web view decodes by content anyway.
    if (auto image = image_type_of(bytes); !image.empty()) return image;
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Kind kinds[] = {
        {"html", "text/html"},   {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},     {"json", "application/json"}, {"svg", "image/svg+xml"},
        {"png", "image/png"},    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},    {"webp", "image/webp"},       {"ico", "image/x-icon"},
        {"woff2", "font/woff2"}, {"woff", "font/woff"},        {"ttf", "font/ttf"},
        {"txt", "text/plain"},   {"wasm", "application/wasm"},
    };
    // Extensions compare exactly, case included, so 'LOGO.PNG' is typed as an image only if its
    // bytes are.
    auto extension = extension_of(path);
    for (const auto& kind : kinds)
        if (kind.extension == extension) return kind.type;
    return "application/octet-stream";
}

}  // namespace vintrel
