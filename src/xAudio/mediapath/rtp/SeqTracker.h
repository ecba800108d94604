#pragma once

#include <cstdint>

namespace ilumerio {

/// Follows the sequence numbers of an incoming stream, as in RFC 3550, appendix A.1.
class SeqTracker {
public:
    struct Result {
        bool bad = false;        ///< Drop the packet.
        bool restarted = false;  ///< The sender has begun anew at this number.
        uint16_t step = 0;       ///< How far the highest number moved.
    };

    /// `update` must still be called for `first`.
    explicit SeqTracker(uint16_t first) : m_Highest(static_cast<uint16_t>(first - 1)), m_Base(first) {}

    Result update(uint16_t sequence);

    uint32_t extendedHighest() const { return m_Cycles + m_Highest; }
    uint32_t expected() const { return extendedHighest() - m_Base; }

private:
    static constexpr uint32_t kNoSequence = 0x10001;

    uint16_t m_Highest;
    uint32_t m_Cycles = 0;
    uint16_t m_Base;
    uint32_t m_BadSequence = kNoSequence;  ///< What would follow the last packet that jumped too far.
    int m_Probation = 2;
};

}  // namespace ilumerio
