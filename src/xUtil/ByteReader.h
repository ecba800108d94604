#pragma once

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Reads bytes that came from outside. A read past the end gives zero or nothing and fails the reader for good,
/// so a decoder reads all its fields and tests `Ok` once. Numbers are big-endian unless the name ends in "Le".
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : m_Rest(bytes) {}

    bool Ok() const { return m_Ok; }
    size_t Remaining() const { return m_Rest.size(); }

    uint8_t U8() { return static_cast<uint8_t>(BigEndian(1)); }
    uint16_t U16() { return static_cast<uint16_t>(BigEndian(2)); }
    uint32_t U24() { return static_cast<uint32_t>(BigEndian(3)); }
    uint32_t U32() { return static_cast<uint32_t>(BigEndian(4)); }
    uint64_t U64() { return BigEndian(8); }
    uint16_t U16Le() { return static_cast<uint16_t>(LittleEndian(2)); }
    uint32_t U32Le() { return static_cast<uint32_t>(LittleEndian(4)); }
    uint64_t U64Le() { return LittleEndian(8); }

    /// A view into the bytes being read.
    ByteView Take(size_t count) {
        if (count > m_Rest.size()) {
            m_Ok = false;
            m_Rest = {};
            return {};
        }
        const ByteView taken = m_Rest.first(count);
        m_Rest = m_Rest.subspan(count);
        return taken;
    }
    std::string_view Text(size_t count) { return AsText(Take(count)); }
    ByteView Rest() { return Take(Remaining()); }
    void Skip(size_t count) { Take(count); }

private:
    uint64_t BigEndian(size_t size) {
        uint64_t value = 0;
        for (const uint8_t byte : Take(size))
            value = value << 8 | byte;
        return value;
    }

    uint64_t LittleEndian(size_t size) {
        const ByteView bytes = Take(size);
        uint64_t value = 0;
        for (size_t i = bytes.size(); i-- > 0;)
            value = value << 8 | bytes[i];
        return value;
    }

    ByteView m_Rest;
    bool m_Ok = true;
};

}  // namespace ilumerio
