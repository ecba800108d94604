#include "xSip/message/auth/NtlmCiphers.h"

#include <numeric>

#include "xUtil/ByteWriter.h"

namespace ilumerio {

void MD4Digest::Transform(State& state, const Block& block) {
    constexpr int kShifts[3][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};
    constexpr uint32_t kConstants[] = {0, 0x5A827999, 0x6ED9EBA1};
    constexpr size_t kWords[3][16] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                      {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
                                      {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15}};

    State work = state;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t step = 0; step < 16; ++step) {
            const auto [a, b, c, d] = work;
            const uint32_t mixes[] = {(b & c) | (~b & d), (b & c) | (b & d) | (c & d), b ^ c ^ d};
            const uint32_t sum = a + mixes[round] + block[kWords[round][step]] + kConstants[round];
            work = {d, std::rotl(sum, kShifts[round][step % 4]), b, c};
        }
    }
    for (size_t i = 0; i < state.size(); ++i)
        state[i] += work[i];
}

MD5::Result HmacMd5::Compute(ByteView key, ByteView data) {
    constexpr size_t kBlockSize = 64;
    constexpr uint8_t kInnerPad = 0x36;
    constexpr uint8_t kOuterPad = 0x5C;

    ByteWriter shortKey;
    key.size() > kBlockSize ? shortKey.Append(MD5::Digest(key)) : shortKey.Append(key);
    const auto digest = [&](uint8_t pad, ByteView bytes) {
        auto block = shortKey.ToArray<kBlockSize>();
        for (uint8_t& byte : block)
            byte ^= pad;
        return MD5().Update(block).Update(bytes).Final();
    };
    return digest(kOuterPad, digest(kInnerPad, data));
}

RC4::RC4(ByteView key) {
    std::iota(m_Permutation.begin(), m_Permutation.end(), 0);
    uint8_t j = 0;
    for (size_t i = 0; i < m_Permutation.size(); ++i) {
        j += m_Permutation[i] + key[i % key.size()];
        std::swap(m_Permutation[i], m_Permutation[j]);
    }
}

Bytes RC4::Process(ByteView input) {
    Bytes output = ToBytes(input);
    for (uint8_t& byte : output) {
        m_J += m_Permutation[++m_I];
        std::swap(m_Permutation[m_I], m_Permutation[m_J]);
        byte ^= m_Permutation[static_cast<uint8_t>(m_Permutation[m_I] + m_Permutation[m_J])];
    }
    return output;
}

uint32_t CRC32::Compute(ByteView bytes) {
    constexpr uint32_t kPolynomial = 0xEDB88320;
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? kPolynomial : 0);
    }
    return ~crc;
}

}  // namespace ilumerio
