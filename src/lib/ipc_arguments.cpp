/*
 * Looks up the arguments of a command that arrives over IPC and builds the texts for its failures.
 * ipc_get_argument finds a key in a payload that must be a JSON object, and reports a bytes
 * payload or a missing key through argument_failure_text. ipc_take_argument and ipc_text_argument
 * build on that lookup: the first moves the value out, the second demands a string. describe_found
 * names a wrong value for invalid_type_text, with quoted_debug and float_text rendering strings
 * and floats.
 */
#include "ipc_arguments.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace vintrel {
namespace {

// Writes lowercase hex with no leading zeros, putting each digit at the front. 0x1B gives "1b",
// and 0 gives "0" because the do loop always runs once.
void append_hex(std::string& out, std::uint32_t code) {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[code & 0xFU]);
        code >>= 4U;
    } while (code != 0);
    out += hex;
}

// Quoted with the escapes of a debug print: quotes, backslashes and control characters.
std::string quoted_debug(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case 0:
                out += "\\0";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\u{";
            append_hex(out, byte);
            out += "}";
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // C1 control characters U+0080..U+009F
            out += "\\u{";
            append_hex(out, static_cast<unsigned char>(text[i + 1]));
            out += "}";
            // Skips the continuation byte that was just printed.
            ++i;
        } else {
            // Every other byte is copied as it is, including the other bytes of multi-byte UTF-8.
            out += static_cast<char>(byte);
        }
    }
    out += '"';
    return out;
}

std::string float_text(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // If to_chars fails, end is replaced by buffer and the text is empty.
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    // Marks an integral-looking float, so 3.0 prints as "3.0" and not "3". Text such as "1e+20",
    // "nan" and "inf" already holds one of these characters and stays as it is.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string describe_found(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Type::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Type::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Type::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case Type::string:
            return "string " + quoted_debug(value.get_ref<const std::string&>());
        case Type::array:
            return "sequence";
        case Type::object:
            return "map";
        case Type::binary:
            return "byte array";
        // A discarded value falls through to "unit value".
        case Type::discarded:
            break;
    }
    return "unit value";
}

std::string invalid_type_text(const nlohmann::json& found, std::string_view expected) {
    std::string text = "invalid type: ";
    text += describe_found(found);
    text += ", expected ";
    text += expected;
    return text;
}

std::string argument_failure_text(std::string_view command, std::string_view key,
                                  std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

Result<const nlohmann::json*> ipc_get_argument(const PageCommand& command, std::string_view key) {
    const auto* json = std::get_if<nlohmann::json>(&command.payload);
    // A payload that is not JSON is a bytes payload and has no keys at all.
    if (json == nullptr) {
        std::string reason = "command " + command.name + " expected a value for key ";
        reason += key;
        reason += " but the IPC call used a bytes payload";
        return Failure{argument_failure_text(command.name, key, reason)};
    }
    // A payload that is not an object is reported the same way as a missing key.
    if (json->is_object()) {
        const auto member = json->find(key);
        if (member != json->end()) return &*member;
    }
    std::string reason = "command " + command.name + " missing required key ";
    reason += key;
    return Failure{argument_failure_text(command.name, key, reason)};
}

Result<nlohmann::json> ipc_take_argument(PageCommand& command, std::string_view key) {
    auto found = ipc_get_argument(command, key);
    if (!found.ok()) return Failure{found.error()};
    // The lookup above succeeded, so the payload is JSON and holds the key, and neither std::get
    // nor value() fails here.
    auto& payload = std::get<nlohmann::json>(command.payload);
    return std::move(payload.find(key).value());
}

Result<std::string> ipc_text_argument(const PageCommand& command, std::string_view key,
                                      std::string_view expected) {
    auto value = ipc_get_argument(command, key);
    if (!value.ok()) return Failure{value.error()};
    const nlohmann::json& json = *value.value();
    // A value that is not a string fails with the whole text, for example: invalid args `k` for
    // command `c`: invalid type: integer `5`, expected a string.
    if (!json.is_string())
        return Failure{argument_failure_text(command.name, key, invalid_type_text(json, expected))};
    return json.get<std::string>();
}

}  // namespace vintrel
