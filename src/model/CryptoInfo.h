#pragma once

#include <string>

namespace ilumerio {

/// The SRTP parameters of one direction of a stream.
struct CryptoInfo {
    bool Enabled = false;
    std::string Suite;  ///< "AES_CM_128_HMAC_SHA1_80" or "ENCRYPTION_HMAC_SHA1_32".
    std::string Key;    ///< What follows "inline:".
};

}  // namespace ilumerio
