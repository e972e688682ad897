#include "json_string.hpp"

#include <array>

namespace vintrel {
namespace {

// 0: copy unchanged; 'u': \u00xx; otherwise the letter after the backslash.
constexpr std::array<char, 256> escape_table = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

}  // namespace

std::size_t json_string_size(std::string_view text) {
    std::size_t size = text.size() + 2;
    for (const char c : text) {
        const char escape = escape_table[static_cast<unsigned char>(c)];
        if (escape == 'u') size += 5;
        else if (escape != 0) size += 1;
    }
    return size;
}

void append_json_string(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char escape = escape_table[byte];
        if (escape == 0) continue;
        out.append(text.data() + run_start, i - run_start);
        run_start = i + 1;
        if (escape == 'u') {
            const char sequence[] = {'\\', 'u', '0', '0', hex[byte >> 4U], hex[byte & 0xFU]};
            out.append(sequence, sizeof sequence);
        } else {
            const char sequence[] = {'\\', escape};
            out.append(sequence, sizeof sequence);
        }
    }
    out.append(text.data() + run_start, text.size() - run_start);
    out += '"';
}

}  // namespace vintrel
