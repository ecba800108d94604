#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "xUtil/ByteReader.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// What MD4, MD5 and SHA-1 have in common: 64-byte blocks of sixteen words, the initial state, and the closing
/// block with the length. `Algorithm` supplies `static void Transform(State&, const Block&)`.
template <typename Algorithm, size_t Words, std::endian Order>
class BlockDigest {
public:
    using Result = std::array<uint8_t, 4 * Words>;
    using State = std::array<uint32_t, Words>;
    using Block = std::array<uint32_t, 16>;

    static Result Digest(ByteView bytes) { return BlockDigest().Update(bytes).Final(); }

    BlockDigest() { Init(); }

    void Init() {
        constexpr std::array<uint32_t, 5> kInitial = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
        std::copy_n(kInitial.begin(), Words, m_State.begin());
        m_Buffer = {};
        m_Size = 0;
    }

    BlockDigest& Update(ByteView bytes) {
        while (!bytes.empty()) {
            const size_t used = m_Size % m_Buffer.size();
            const size_t taken = std::min(m_Buffer.size() - used, bytes.size());
            std::copy_n(bytes.begin(), taken, m_Buffer.begin() + used);
            m_Size += taken;
            bytes = bytes.subspan(taken);
            if (used + taken == m_Buffer.size()) Compress();
        }
        return *this;
    }

    /// Leaves the object ready for another digest.
    Result Final() {
        constexpr size_t kLengthAt = 64 - sizeof(uint64_t);
        const uint64_t bits = m_Size * 8;
        size_t used = m_Size % m_Buffer.size();
        m_Buffer[used++] = 0x80;
        if (used > kLengthAt) {
            std::fill(m_Buffer.begin() + used, m_Buffer.end(), 0);
            Compress();
            used = 0;
        }
        std::fill(m_Buffer.begin() + used, m_Buffer.begin() + kLengthAt, 0);
        for (size_t i = 0; i < sizeof(bits); ++i)
            m_Buffer[kLengthAt + i] = static_cast<uint8_t>(bits >> (8 * (kBigEndian ? sizeof(bits) - 1 - i : i)));
        Compress();

        Result result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = static_cast<uint8_t>(m_State[i / 4] >> (8 * (kBigEndian ? 3 - i % 4 : i % 4)));
        Init();
        return result;
    }

private:
    static constexpr bool kBigEndian = Order == std::endian::big;

    /// Digests the full buffer.
    void Compress() {
        ByteReader reader(m_Buffer);
        Block block;
        for (uint32_t& word : block)
            word = kBigEndian ? reader.U32() : reader.U32Le();
        Algorithm::Transform(m_State, block);
    }

    State m_State;
    std::array<uint8_t, 64> m_Buffer;
    uint64_t m_Size;
};

}  // namespace ilumerio
