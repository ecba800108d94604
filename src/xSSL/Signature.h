#pragma once

#include <string_view>

namespace ilumerio {

/// Checks a detached signature over SHA-256, as `openssl dgst -sha256 -sign` makes it. `publicKey` is an ECDSA or RSA
/// key in PEM.
bool VerifySignature(std::string_view content, std::string_view signature, std::string_view publicKey);

}  // namespace ilumerio
