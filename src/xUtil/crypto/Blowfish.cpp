#include "xUtil/crypto/Blowfish.h"

#include <endian.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace ilumerio {
namespace {

/// Replaces each big-endian block by what `transform` makes of it.
template <typename Transform>
void TransformBlocks(std::span<uint8_t> data, Transform transform) {
    if (data.empty() || data.size() % Blowfish::kBlockSize != 0) throw std::invalid_argument("Blowfish data size");
    for (size_t offset = 0; offset < data.size(); offset += Blowfish::kBlockSize) {
        uint64_t block;
        std::memcpy(&block, data.data() + offset, sizeof block);
        block = htobe64(transform(be64toh(block)));
        std::memcpy(data.data() + offset, &block, sizeof block);
    }
}

}  // namespace

Blowfish::Blowfish(std::string_view key, uint64_t initialChain) : m_Tables(kDigitsOfPi), m_InitialChain(initialChain) {
    if (key.empty()) throw std::invalid_argument("Blowfish key size");
    const ByteView bytes = AsBytes(key.substr(0, kMaxKeySize));
    size_t next = 0;
    for (uint32_t& word : m_Tables.p) {
        for (int shift = 24; shift >= 0; shift -= 8)
            word ^= uint32_t{bytes[next++ % bytes.size()]} << shift;
    }

    uint64_t block = 0;
    for (const std::span<uint32_t> table : {std::span<uint32_t>(m_Tables.p), std::span<uint32_t>(m_Tables.s)}) {
        for (size_t i = 0; i < table.size(); i += 2) {
            block = EncryptBlock(block);
            table[i] = static_cast<uint32_t>(block >> 32);
            table[i + 1] = static_cast<uint32_t>(block);
        }
    }
}

inline uint32_t Blowfish::F(uint32_t x) const {
    const uint32_t* s = m_Tables.s.data();
    return ((s[x >> 24] + (s + 256)[x >> 16 & 0xFF]) ^ (s + 512)[x >> 8 & 0xFF]) + (s + 768)[x & 0xFF];
}

uint64_t Blowfish::EncryptBlock(uint64_t block) const {
    const auto& p = m_Tables.p;
    uint32_t left = static_cast<uint32_t>(block >> 32) ^ p[0];
    auto right = static_cast<uint32_t>(block);
#pragma GCC unroll 8
    for (size_t round = 1; round < kRounds; round += 2) {
        right = (right ^ p[round]) ^ F(left);
        left = (left ^ p[round + 1]) ^ F(right);
    }
    return uint64_t{right ^ p[kRounds + 1]} << 32 | left;
}

uint64_t Blowfish::DecryptBlock(uint64_t block) const {
    const auto& p = m_Tables.p;
    uint32_t left = static_cast<uint32_t>(block >> 32) ^ p[kRounds + 1];
    auto right = static_cast<uint32_t>(block);
#pragma GCC unroll 8
    for (size_t round = kRounds; round > 0; round -= 2) {
        right = (right ^ p[round]) ^ F(left);
        left = (left ^ p[round - 1]) ^ F(right);
    }
    return uint64_t{right ^ p[0]} << 32 | left;
}

void Blowfish::Encrypt(std::span<uint8_t> data, BlowfishMode mode) const {
    uint64_t chain = m_InitialChain;
    if (mode == BlowfishMode::Cbc) {
        TransformBlocks(data, [&](uint64_t plain) { return chain = EncryptBlock(plain ^ chain); });
    } else if (mode == BlowfishMode::Cfb) {
        TransformBlocks(data, [&](uint64_t plain) { return chain = plain ^ EncryptBlock(chain); });
    } else {
        TransformBlocks(data, [&](uint64_t plain) { return EncryptBlock(plain); });
    }
}

void Blowfish::Decrypt(std::span<uint8_t> data, BlowfishMode mode) const {
    uint64_t chain = m_InitialChain;
    if (mode == BlowfishMode::Cbc) {
        TransformBlocks(data, [&](uint64_t cipher) { return DecryptBlock(cipher) ^ std::exchange(chain, cipher); });
    } else if (mode == BlowfishMode::Cfb) {
        TransformBlocks(data, [&](uint64_t cipher) { return cipher ^ EncryptBlock(std::exchange(chain, cipher)); });
    } else {
        TransformBlocks(data, [&](uint64_t cipher) { return DecryptBlock(cipher); });
    }
}

}  // namespace ilumerio
