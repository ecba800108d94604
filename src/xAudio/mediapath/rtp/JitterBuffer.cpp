#include "xAudio/mediapath/rtp/JitterBuffer.h"

#include <algorithm>
#include <utility>

namespace ilumerio {
namespace {

bool IsBefore(uint16_t a, uint16_t b) {
    return static_cast<int16_t>(a - b) < 0;
}

}  // namespace

JitterBuffer::JitterBuffer(size_t frameBytes, size_t prefetch, size_t maximum)
    : m_FrameBytes(frameBytes), m_Prefetch(std::max<size_t>(prefetch, 1)), m_Maximum(maximum), m_Packets(maximum + 1) {}

void JitterBuffer::Put(uint16_t sequence, ByteView payload, TurnClock::time_point arrived) {
    if (m_Expected && IsBefore(sequence, *m_Expected)) return;
    if (std::ranges::count(Held(), sequence, &Packet::sequence) > 0) return;
    if (Level() > m_Maximum) DropOldest(std::clamp<size_t>(m_Maximum / 4, 1, m_Count));
    if (m_Count == 0) m_Refilled = true;

    size_t place = m_Count++;
    m_Packets[place].sequence = sequence;
    m_Packets[place].payload.assign(payload.begin(), payload.end());
    m_Packets[place].arrived = arrived;
    for (; place > 0 && IsBefore(sequence, m_Packets[place - 1].sequence); --place)
        std::swap(m_Packets[place], m_Packets[place - 1]);
}

JitterBuffer::State JitterBuffer::Get(Bytes& payload) {
    // A burst leaves packets that would delay all later speech. Those that no late arrival has needed for a while go.
    if (const size_t surplus = m_Standing.Surplus(m_Count)) DropOldest(surplus);
    const Turn turn = NextTurn(0);
    m_LastGave = false;
    m_SecondTurn = false;
    if (turn == Turn::Dry) {
        m_Prefetching = true;
        return State::Missing;
    }
    if (turn == Turn::Prefetching) return State::Prefetching;
    m_Prefetching = false;
    if (turn == Turn::MadeUp) {
        m_SecondTurn = true;
        return State::Missing;
    }
    if (turn == Turn::PassedOver) {
        ++*m_Expected;
        return State::Missing;
    }
    Packet& first = m_Packets.front();
    m_Refilled = false;
    m_LastGave = true;
    payload.swap(first.payload);
    m_LastArrival = first.arrived;
    DropOldest(1);
    return State::Frame;
}

JitterBuffer::Turn JitterBuffer::NextTurn(size_t dropped) const {
    const std::span<const Packet> held = Held().subspan(dropped);
    if (held.empty()) return Turn::Dry;
    if (m_Prefetching && Level(dropped) < m_Prefetch) return Turn::Prefetching;
    const std::optional<uint16_t> expected =
        dropped > 0 ? std::optional(static_cast<uint16_t>(Held()[dropped - 1].sequence + 1)) : m_Expected;
    const uint16_t first = held.front().sequence;
    if (expected && held.size() < m_Maximum && first != *expected && !m_SecondTurn) {
        // One frame missing in a steady flow, the next one here, is most often only late: its turn is made up, and it
        // has until the next turn to come, which then plays it, or else the next one. Played in the turn it missed,
        // the next frame would leave the late one to be dropped and the turn after it to be made up.
        if (m_LastGave && first == static_cast<uint16_t>(*expected + 1)) return Turn::MadeUp;
        if (!m_Refilled) return Turn::PassedOver;
    }
    return Turn::Frame;
}

void JitterBuffer::Reset() {
    m_Count = 0;
    m_Expected.reset();
    m_LastGave = false;
    m_SecondTurn = false;
    m_Standing.Restart();
    m_Standing.HoldForReader(false);
}

bool JitterBuffer::Ready() const {
    // The turn drops what a burst left first, at the end of a watch.
    return NextTurn(std::min(m_Standing.Due(m_Count), m_Count)) == Turn::Frame;
}

size_t JitterBuffer::Level(size_t dropped) const {
    size_t frames = 0;
    for (const Packet& packet : Held().subspan(dropped))
        frames += std::max<size_t>(packet.payload.size() / m_FrameBytes, 1);
    return frames;
}

void JitterBuffer::DropOldest(size_t count) {
    m_Expected = static_cast<uint16_t>(m_Packets[count - 1].sequence + 1);
    std::ranges::rotate(Held(), Held().begin() + static_cast<ptrdiff_t>(count));
    m_Count -= count;
}

}  // namespace ilumerio
