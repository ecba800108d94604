#pragma once

#include "xUtil/crypto/Blowfish.h"

/// Hides that a datagram is RTP: Blowfish over its first 16 bytes, or over all of it.
namespace ilumerio::HeaderCipher {

// In CBC mode. A shorter packet is treated as if zeros followed it.
void Encrypt(const Blowfish& cipher, std::span<uint8_t> packet);
void Decrypt(const Blowfish& cipher, std::span<uint8_t> packet);

/// In ECB mode, after RTP padding to whole blocks.
void EncryptWhole(const Blowfish& cipher, Bytes& packet);

/// Leaves the padding in place, and a packet that is no whole number of blocks as it is.
void DecryptWhole(const Blowfish& cipher, std::span<uint8_t> packet);

}  // namespace ilumerio::HeaderCipher
