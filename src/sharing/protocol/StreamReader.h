#pragma once

#include <functional>

#include "xUtil/ByteReader.h"

namespace ilumerio::sharing {

/// Reads the peer's stream in the units that the messages have. Once the stream has ended it gives nothing and stays
/// failed, so a decoder reads all its fields and tests `Ok` once.
class StreamReader {
public:
    /// Waits for at least one byte and gives their number; negative at the end.
    using Source = std::function<int(std::span<uint8_t>)>;

    explicit StreamReader(Source source) : m_Source(std::move(source)) {}

    bool Ok() const { return m_Ok; }

    /// Valid until the next call. The caller bounds `count`.
    ByteView Take(size_t count);
    ByteReader Fields(size_t size) { return ByteReader(Take(size)); }
    uint8_t U8() { return Fields(1).U8(); }
    void Skip(size_t count);

private:
    Source m_Source;
    Bytes m_Buffer;
    size_t m_Begin = 0;
    size_t m_End = 0;
    bool m_Ok = true;
};

}  // namespace ilumerio::sharing
