#pragma once

#include <string>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Rijndael with keys and blocks of 16, 24 or 32 bytes; with 16-byte blocks it is AES.
/// Wrong sizes, and use before `MakeKey`, throw `std::invalid_argument`.
class Rijndael {
public:
    void MakeKey(ByteView key, size_t blockSize);

    // One block, in place.
    void EncryptBlock(std::span<uint8_t> block) const;
    void DecryptBlock(std::span<uint8_t> block) const;

private:
    void CheckBlock(ByteView block) const;
    void AddRoundKey(std::span<uint8_t> block, size_t round) const;

    size_t m_BlockSize = 0;
    size_t m_Rounds = 0;
    Bytes m_RoundKeys;
};

/// The stored form of a password: 64 upper-case hex digits for each 32 bytes, under the user's configuration key.
std::string EncryptConfigValue(std::string_view value, std::string_view configurationKey);

/// Gives rubbish, not an error, for a text that was not made under this key.
std::string DecryptConfigValue(std::string_view stored, std::string_view configurationKey);

}  // namespace ilumerio
