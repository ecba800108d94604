#pragma once

#include <array>
#include <bit>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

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
        for (const uint8_t byte : bytes)
            Put(byte);
        return *this;
    }

    /// Leaves the object ready for another digest.
    Result Final() {
        ByteWriter length;
        kBigEndian ? length.U64(m_Size * 8) : length.U64Le(m_Size * 8);
        Put(0x80);
        while ((m_Size + length.Size()) % m_Buffer.size() != 0)
            Put(0);
        Update(length.View());

        ByteWriter result;
        for (const uint32_t word : m_State)
            kBigEndian ? result.U32(word) : result.U32Le(word);
        Init();
        return result.ToArray<4 * Words>();
    }

private:
    static constexpr bool kBigEndian = Order == std::endian::big;

    void Put(uint8_t byte) {
        m_Buffer[m_Size++ % m_Buffer.size()] = byte;
        if (m_Size % m_Buffer.size() != 0) return;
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
