#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vintrel {

// One embedded page file: its absolute path and one complete Brotli stream.
struct AssetEntry {
    std::string_view path;
    std::span<const unsigned char> stored;
};

// Points at the constant table the build generates; entries sorted by path
// (byte order), so lookup is a binary search.
struct AssetDescriptor {
    std::span<const AssetEntry> entries;
};

// Serves the embedded page: every get decompresses afresh, nothing is cached.
class AssetSource {
  public:
    explicit AssetSource(AssetDescriptor descriptor) : descriptor_(descriptor) {}

    // The plain bytes of the entry whose path is exactly `path`; nothing when
    // there is none or its stream does not decode.
    [[nodiscard]] std::optional<std::vector<unsigned char>> get(std::string_view path) const;
    [[nodiscard]] std::span<const AssetEntry> list() const { return descriptor_.entries; }

  private:
    AssetDescriptor descriptor_;
};

std::optional<std::vector<unsigned char>> brotli_decode(std::span<const unsigned char> stored);

// The Content-Type for a served file: images by their bytes, the rest by name.
std::string_view content_type_for(std::string_view path, std::span<const unsigned char> bytes);

}  // namespace vintrel
