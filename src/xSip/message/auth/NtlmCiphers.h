#pragma once

#include <array>

#include "xUtil/crypto/Digests.h"

/// The primitives that NTLM prescribes. None of them is fit for anything new.
namespace ilumerio {

/// RFC 1320.
struct MD4Digest : BlockDigest<MD4Digest, 4, std::endian::little> {
    static void Transform(State& state, const Block& block);
};

/// RFC 2104.
struct HmacMd5 {
    static MD5::Result Compute(ByteView key, ByteView data);
};

class RC4 {
public:
    /// `key` must not be empty.
    explicit RC4(ByteView key);

    /// Goes on in the key stream where the last call ended.
    Bytes Process(ByteView input);

private:
    std::array<uint8_t, 256> m_Permutation;
    uint8_t m_I = 0;
    uint8_t m_J = 0;
};

inline Bytes Rc4Transform(ByteView key, ByteView input) {
    return RC4(key).Process(input);
}

/// IEEE 802.3: the checksum of a session without extended security.
struct CRC32 {
    static uint32_t Compute(ByteView bytes);
};

}  // namespace ilumerio
