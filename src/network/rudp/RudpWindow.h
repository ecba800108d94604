#pragma once

#include <deque>
#include <map>

#include "platform/system/Clock.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// The bytes of one direction of a stream that are still needed, in a ring. Positions count from the stream's start
/// in 64 bits; only the wire has them modulo 2^32. The connection's lock guards both kinds of window.
class RudpWindow {
public:
    size_t Capacity() const { return m_Ring.size(); }
    size_t FreeSpace() const { return Capacity() - (m_End - m_Head); }

    /// The position nearest to the window that has these low bits.
    int64_t AbsoluteOf(uint32_t wirePosition) const {
        return m_Head + static_cast<int32_t>(wirePosition - static_cast<uint32_t>(m_Head));
    }

    void CopyOut(int64_t position, std::span<uint8_t> destination) const;

protected:
    RudpWindow(size_t size, int64_t start) : m_Ring(size - 1), m_Head(start), m_End(start) {}

    void CopyIn(int64_t position, ByteView source);

    Bytes m_Ring;
    int64_t m_Head;  ///< The oldest byte held.
    int64_t m_End;   ///< The end of the bytes that follow it without a gap.
};

struct RudpSegment {
    int64_t position = 0;
    size_t length = 0;
    int sendCount = 0;
    Clock::time_point sentAt;
    Clock::time_point deadline;

    int64_t End() const { return position + static_cast<int64_t>(length); }
};

class RudpSendWindow : public RudpWindow {
public:
    explicit RudpSendWindow(size_t size, int64_t start = 0) : RudpWindow(size, start), m_Next(start) {}

    /// Takes as much as fits.
    size_t Write(ByteView bytes);

    /// Cuts the next unsent bytes, but none at or beyond `limit`. Null when there are none.
    RudpSegment* TakeSegment(size_t maxLength, int64_t limit);

    /// Whether `position` acknowledges something that is in flight.
    bool IsNewAck(int64_t position) const { return position > m_Head && position <= m_Next; }

    /// Releases everything before a new acknowledgement.
    void AckTo(int64_t position);

    /// Where the next segment starts.
    int64_t NextPosition() const { return m_Next; }
    /// The byte before the oldest one held: the peer has it already.
    uint8_t LastAcknowledgedByte() const { return m_LastAcknowledged; }

    size_t InFlightBytes() const { return m_Next - m_Head; }
    size_t UnsentBytes() const { return m_End - m_Next; }
    std::deque<RudpSegment>& InFlight() { return m_Segments; }

private:
    int64_t m_Next;
    std::deque<RudpSegment> m_Segments;
    uint8_t m_LastAcknowledged = 0;
};

class RudpReceiveWindow : public RudpWindow {
public:
    explicit RudpReceiveWindow(size_t size, int64_t start = 0) : RudpWindow(size, start) {}

    /// False for a payload that is held already or lies outside the window.
    bool Store(int64_t position, ByteView payload);
    size_t Read(std::span<uint8_t> destination);

    size_t Available() const { return m_End - m_Head; }
    int64_t ReadPosition() const { return m_Head; }
    int64_t AckPosition() const { return m_End; }

private:
    std::map<int64_t, int64_t> m_Early;  ///< Start and end of each payload that waits behind a gap.
};

}  // namespace ilumerio
