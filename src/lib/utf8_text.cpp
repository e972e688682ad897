#include "utf8_text.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

namespace vintrel {
namespace {

// What a lead byte begins: the sequence's length and the range its second byte must lie in
// (the later ones lie in 80..BF); length 0 for a byte that begins none.
struct Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead read_lead(unsigned char lead) {
    Lead read;
    if (lead >= 0xC2 && lead <= 0xDF) {
        read.length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        read.length = 3;
        if (lead == 0xE0) read.low = 0xA0;
        if (lead == 0xED) read.high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        read.length = 4;
        if (lead == 0xF0) read.low = 0x90;
        if (lead == 0xF4) read.high = 0x8F;
    }
    return read;
}

// Length of the well-formed sequence at `i`, or 0 with `*prefix` set to the length of
// its maximal ill-formed prefix (at least 1).
std::size_t sequence_at(const unsigned char* data, std::size_t size, std::size_t i,
                        std::size_t* prefix) {
    if (data[i] < 0x80) return 1;
    const Lead lead = read_lead(data[i]);
    if (lead.length == 0) {
        *prefix = 1;
        return 0;
    }
    for (std::size_t k = 1; k < lead.length; ++k) {
        const unsigned char lo = k == 1 ? lead.low : 0x80;
        const unsigned char hi = k == 1 ? lead.high : 0xBF;
        if (i + k >= size || data[i + k] < lo || data[i + k] > hi) {
            *prefix = k;
            return 0;
        }
    }
    return lead.length;
}

bool ascii_block(const unsigned char* data) {
    std::uint64_t block = 0;
    std::memcpy(&block, data, sizeof block);
    return (block & 0x8080808080808080ULL) == 0;
}

// Index of the first ill-formed byte, or `size`.
std::size_t first_invalid(const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    std::size_t unused = 0;
    while (i < size) {
        if (i + 8 <= size && ascii_block(data + i)) {
            i += 8;
            continue;
        }
        const std::size_t length = sequence_at(data, size, i, &unused);
        if (length == 0) return i;
        i += length;
    }
    return size;
}

}  // namespace

std::string utf8_lossy(std::string bytes) {
    std::optional<std::string> repaired = utf8_repaired(bytes);
    return repaired ? std::move(*repaired) : std::move(bytes);
}

std::optional<std::string> utf8_repaired(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = first_invalid(data, size);
    if (i == size) return std::nullopt;

    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(size + size / 8 + 3);
    text.append(bytes.data(), i);
    while (i < size) {
        std::size_t prefix = 0;
        const std::size_t length = sequence_at(data, size, i, &prefix);
        if (length == 0) {
            text.append(replacement, 3);
            i += prefix;
        } else {
            text.append(bytes.data() + i, length);
            i += length;
        }
    }
    return text;
}

}  // namespace vintrel
