#include "xUtil/text/Identifiers.h"

#include <algorithm>
#include <array>

#include "platform/system/Random.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

/// Upper-case hex digits without leading zeros, padded with zeros to `width`.
void AppendHex(std::string& text, uint32_t value, size_t width) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::array<char, 8> digits;
    size_t count = 0;
    do {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    text.append(width - std::min(width, count), '0');
    std::reverse_copy(digits.begin(), digits.begin() + static_cast<ptrdiff_t>(count), std::back_inserter(text));
}

}  // namespace

std::string MakeUniqueId() {
    std::array<uint8_t, 14> guid;
    FillRandom(guid);
    guid[6] = (guid[6] & 0x0F) | 0x40;  // Version 4
    guid[8] = (guid[8] & 0x3F) | 0x80;  // and variant 1 of RFC 4122.
    return UniqueIdOf(guid);
}

std::string UniqueIdOf(const std::array<uint8_t, 14>& guid) {
    constexpr size_t kLongest = 30;
    std::string id;
    id.reserve(kLongest);
    ByteReader reader(guid);
    AppendHex(id, reader.U32(), 4);
    id += '_';
    AppendHex(id, reader.U16(), 3);
    id += '_';
    AppendHex(id, reader.U16(), 3);
    for (const uint8_t byte : reader.Rest())
        AppendHex(id, byte, 1);
    return id;
}

std::string MakeSrtpInlineKey() {
    std::array<uint8_t, 30> key;
    FillRandom(key);
    // A peer may copy the decoded key as a C text.
    for (uint8_t& byte : key) {
        while (byte == 0)
            FillRandom({&byte, 1});
    }
    return Base64Encode(key);
}

}  // namespace ilumerio
