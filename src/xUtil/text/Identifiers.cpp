#include "xUtil/text/Identifiers.h"

#include <array>

#include "platform/system/Random.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {

std::string MakeUniqueId() {
    std::array<uint8_t, 14> guid;
    FillRandom(guid);
    guid[6] = (guid[6] & 0x0F) | 0x40;  // Version 4
    guid[8] = (guid[8] & 0x3F) | 0x80;  // and variant 1 of RFC 4122.

    ByteReader reader(guid);
    std::string id = FormatString("%04X_", reader.U32());
    id += FormatString("%03X_", reader.U16());
    id += FormatString("%03X", reader.U16());
    for (const uint8_t byte : reader.Rest())
        id += FormatString("%X", byte);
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
