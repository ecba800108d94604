#pragma once

#include <string>

namespace ilumerio {

struct DigestInput {
    std::string user, password, realm, method, uri, nonce;
    std::string qop;  ///< When it is empty, the next two play no part.
    std::string cnonce, nonceCount;
};

/// The "response" of RFC 2617, with MD5.
std::string DigestResponse(const DigestInput& input);

}  // namespace ilumerio
