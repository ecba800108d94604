#pragma once

#include <algorithm>
#include <array>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Builds a packet or a file header. Numbers are big-endian unless the name ends in "Le".
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(size_t capacity) { m_Bytes.reserve(capacity); }

    ByteWriter& U8(uint8_t value) { return BigEndian(value, 1); }
    ByteWriter& U16(uint16_t value) { return BigEndian(value, 2); }
    ByteWriter& U24(uint32_t value) { return BigEndian(value, 3); }
    ByteWriter& U32(uint32_t value) { return BigEndian(value, 4); }
    ByteWriter& U64(uint64_t value) { return BigEndian(value, 8); }
    ByteWriter& U16Le(uint16_t value) { return LittleEndian(value, 2); }
    ByteWriter& U32Le(uint32_t value) { return LittleEndian(value, 4); }
    ByteWriter& U64Le(uint64_t value) { return LittleEndian(value, 8); }

    ByteWriter& Append(ByteView bytes) {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteWriter& Append(std::string_view text) { return Append(AsBytes(text)); }
    ByteWriter& Fill(size_t count, uint8_t value = 0) {
        m_Bytes.insert(m_Bytes.end(), count, value);
        return *this;
    }

    size_t Size() const { return m_Bytes.size(); }
    ByteView View() const { return m_Bytes; }
    Bytes Take() { return std::move(m_Bytes); }

    /// Keeps the memory, for a writer that is used again and again.
    void Clear() { m_Bytes.clear(); }

    /// The first `N` bytes, filled with zeros.
    template <size_t N>
    std::array<uint8_t, N> ToArray() const {
        std::array<uint8_t, N> result{};
        std::copy_n(m_Bytes.begin(), std::min(N, m_Bytes.size()), result.begin());
        return result;
    }

private:
    ByteWriter& BigEndian(uint64_t value, size_t size) {
        while (size-- > 0)
            m_Bytes.push_back(static_cast<uint8_t>(value >> 8 * size));
        return *this;
    }

    ByteWriter& LittleEndian(uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
        return *this;
    }

    Bytes m_Bytes;
};

}  // namespace ilumerio
