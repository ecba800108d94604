#pragma once

#include <string>
#include <string_view>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// RFC 4648, filled with "=", without line breaks.
std::string Base64Encode(ByteView bytes);
inline std::string Base64Encode(std::string_view text) {
    return Base64Encode(AsBytes(text));
}

/// Stops at the first character outside the alphabet, be it "=", a blank or a line break.
std::string Base64Decode(std::string_view text);

/// Lower case.
std::string HexEncode(ByteView bytes);

/// Upper case only: any other character ends its pair, which keeps the value read so far.
Bytes HexDecode(std::string_view text);

bool IsHexDigit(char c);

/// Either case. 0 when any character is no hex digit; of a longer text the last eight digits count.
uint32_t ParseHex(std::string_view text);

}  // namespace ilumerio
