#include "xAudio/mediapath/rtp/JitterBuffer.h"

#include <algorithm>

namespace ilumerio {
namespace {

/// One second of 20 ms packets. A single late packet leaves a frame of delay behind it; kept for longer, that frame
/// is the call's delay for most of the time whenever the packets arrive near the turns of the sound device.
constexpr size_t kTurnsToWatch = 50;

bool IsBefore(uint16_t a, uint16_t b) {
    return static_cast<int16_t>(a - b) < 0;
}

}  // namespace

JitterBuffer::JitterBuffer(size_t frameBytes, size_t prefetch, size_t maximum)
    : m_FrameBytes(frameBytes), m_Prefetch(std::max<size_t>(prefetch, 1)), m_Maximum(maximum), m_Packets(maximum + 1) {}

void JitterBuffer::Put(uint16_t sequence, ByteView payload) {
    if (m_Expected && IsBefore(sequence, *m_Expected)) return;
    if (std::ranges::count(Held(), sequence, &Packet::sequence) > 0) return;
    if (Level() > m_Maximum) DropOldest(std::clamp<size_t>(m_Maximum / 4, 1, m_Count));
    if (m_Count == 0) m_Refilled = true;

    size_t place = m_Count++;
    m_Packets[place].sequence = sequence;
    m_Packets[place].payload.assign(payload.begin(), payload.end());
    for (; place > 0 && IsBefore(sequence, m_Packets[place - 1].sequence); --place)
        std::swap(m_Packets[place], m_Packets[place - 1]);
}

JitterBuffer::State JitterBuffer::Get(Bytes& payload) {
    ShedStandingDelay();
    if (m_Count == 0) {
        m_Prefetching = true;
        return State::Missing;
    }
    if (m_Prefetching && Level() < m_Prefetch) return State::Prefetching;
    m_Prefetching = false;

    Packet& first = m_Packets.front();
    if (!m_Refilled && m_Count < m_Maximum && first.sequence != *m_Expected) {
        ++*m_Expected;
        return State::Missing;
    }
    m_Refilled = false;
    payload.swap(first.payload);
    DropOldest(1);
    return State::Frame;
}

void JitterBuffer::Reset() {
    m_Count = 0;
    m_Expected.reset();
}

size_t JitterBuffer::Level() {
    size_t frames = 0;
    for (const Packet& packet : Held())
        frames += std::max<size_t>(packet.payload.size() / m_FrameBytes, 1);
    return frames;
}

void JitterBuffer::DropOldest(size_t count) {
    m_Expected = static_cast<uint16_t>(m_Packets[count - 1].sequence + 1);
    std::ranges::rotate(Held(), Held().begin() + static_cast<ptrdiff_t>(count));
    m_Count -= count;
}

/// A burst leaves packets that would delay all later speech. Those that no late arrival has needed for a while go.
void JitterBuffer::ShedStandingDelay() {
    m_LeastHeld = std::min(m_LeastHeld, m_Count);
    if (++m_TurnsWatched < kTurnsToWatch) return;
    if (m_LeastHeld > m_Prefetch) DropOldest(m_LeastHeld - m_Prefetch);
    m_TurnsWatched = 0;
    m_LeastHeld = SIZE_MAX;
}

}  // namespace ilumerio
