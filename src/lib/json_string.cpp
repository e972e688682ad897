/*
 * Writes JSON string literals in two passes that share escape_table. json_string_size counts the
 * exact output length, and write_json_string fills exactly that many characters, so
 * append_json_string can resize once and then write in place. The two functions must read the
 * table the same way, or the write overruns or leaves unused characters.
 */
#include "json_string.hpp"

#include <array>
#include <cstring>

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
    // Two characters for the quotes. A 'u' escape turns one byte into six, adding 5, and a letter
    // escape adds 1.
    std::size_t size = text.size() + 2;
    for (const char c : text) {
        const char escape = escape_table[static_cast<unsigned char>(c)];
        if (escape == 'u')
            size += 5;
        else if (escape != 0)
            size += 1;
    }
    return size;
}

char* write_json_string(char* cursor, std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    *cursor++ = '"';
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        const char escape = escape_table[byte];
        if (escape == 0) continue;
        // Copies the whole unescaped run before p in one memcpy.
        std::memcpy(cursor, run, static_cast<std::size_t>(p - run));
        cursor += p - run;
        run = p + 1;
        *cursor++ = '\\';
        if (escape == 'u') {
            *cursor++ = 'u';
            *cursor++ = '0';
            *cursor++ = '0';
            *cursor++ = hex[byte >> 4U];
            *cursor++ = hex[byte & 0xFU];
        } else {
            *cursor++ = escape;
        }
    }
    // Copies the unescaped tail after the last escape.
    std::memcpy(cursor, run, static_cast<std::size_t>(end - run));
    cursor += end - run;
    *cursor++ = '"';
    return cursor;
}

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + json_string_size(text));
    write_json_string(out.data() + start, text);
}

}  // namespace vintrel
