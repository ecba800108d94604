#include "xUtil/text/Coding.h"

#include <array>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotBase64 = 0xFF;

constexpr auto kBase64Values = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kNotBase64);
    for (uint8_t i = 0; i < kBase64Alphabet.size(); ++i)
        values[static_cast<uint8_t>(kBase64Alphabet[i])] = i;
    return values;
}();

uint8_t HexValue(char digit) {
    return static_cast<uint8_t>(IsDigit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10);
}

}  // namespace

std::string Base64Encode(ByteView bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    const auto put = [&out](uint32_t group, size_t characters) {
        for (size_t i = 0; i < characters; ++i)
            *out++ = kBase64Alphabet[group >> (18 - 6 * i) & 0x3F];
    };
    for (; bytes.size() >= 3; bytes = bytes.subspan(3))
        put(bytes[0] << 16 | bytes[1] << 8 | bytes[2], 4);
    if (!bytes.empty()) put(bytes[0] << 16 | (bytes.size() > 1 ? bytes[1] << 8 : 0), bytes.size() + 1);
    return text;
}

std::string Base64Decode(std::string_view text) {
    std::string bytes(text.size() * 3 / 4, '\0');
    char* out = bytes.data();
    uint32_t pending = 0;
    int bits = 0;
    for (const uint8_t character : AsBytes(text)) {
        const uint8_t value = kBase64Values[character];
        if (value == kNotBase64) break;
        pending = pending << 6 | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = static_cast<char>(pending >> bits);
        }
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

std::string HexEncode(ByteView bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes)
        text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
    return text;
}

Bytes HexDecode(std::string_view text) {
    Bytes bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (const char digit : text.substr(2 * i, 2)) {
            if (!IsHexDigit(digit) || IsLower(digit)) break;
            bytes[i] = static_cast<uint8_t>(bytes[i] << 4 | HexValue(digit));
        }
    }
    return bytes;
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t ParseHex(std::string_view text) {
    uint32_t value = 0;
    for (const char digit : text) {
        if (!IsHexDigit(digit)) return 0;
        value = value << 4 | HexValue(digit);
    }
    return value;
}

}  // namespace ilumerio
