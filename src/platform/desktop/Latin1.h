#pragma once

#include <string>
#include <string_view>

namespace ilumerio::desktop {

inline std::string Latin1ToUtf8(std::string_view text) {
    std::string result;
    for (const unsigned char character : text) {
        if (character >= 0x80) result += static_cast<char>(0xC0 | character >> 6);
        result += static_cast<char>(character >= 0x80 ? 0x80 | (character & 0x3F) : character);
    }
    return result;
}

/// A character that Latin-1 lacks becomes a question mark.
inline std::string Utf8ToLatin1(std::string_view text) {
    std::string result;
    unsigned char previous = 0;
    for (const unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80) {
            result += byte < 0x80 ? static_cast<char>(byte) : '?';
        } else if (previous == 0xC2 || previous == 0xC3) {
            result.back() = static_cast<char>(previous << 6 | (byte & 0x3F));
        }
        previous = byte;
    }
    return result;
}

}  // namespace ilumerio::desktop
