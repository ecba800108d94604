/*
 * Ties the MD5 and SHA-1 block transforms to `BlockDigest`, whose template arguments set the
 * number of state words and the byte order, and offers MD5 as hex text.
 */
#pragma once

#include <string>

#include "xUtil/crypto/BlockDigest.h"

namespace ilumerio {

/// RFC 1321.
struct MD5 : BlockDigest<MD5, 4, std::endian::little> {
    static void Transform(State& state, const Block& block);

    /// 32 lower-case hex digits.
    static std::string HexDigest(std::string_view text);
};

/// FIPS 180-1.
struct SHA1Digest : BlockDigest<SHA1Digest, 5, std::endian::big> {
    static void Transform(State& state, const Block& block);
};

inline std::string Md5Hex(std::string_view text) {
    return MD5::HexDigest(text);
}

// The first 8 of the 32 digits, so the first 4 bytes of the digest.
inline std::string Md5Hex8(std::string_view text) {
    return Md5Hex(text).substr(0, 8);
}

}  // namespace ilumerio
