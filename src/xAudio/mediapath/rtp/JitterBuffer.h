#pragma once

#include <optional>

#include "xAudio/mediapath/core/FrameWaits.h"
#include "xAudio/mediapath/core/StandingDelay.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// Puts received payloads in order and hands out one for each turn. Its memory is reused from packet to packet, and
/// `Get` neither allocates nor frees. For one thread at a time.
class JitterBuffer {
public:
    enum class State { Frame = 1, Prefetching = 2, Missing = 3 };

    /// After running dry it collects `prefetch` frames before it plays again. Beyond `maximum` it drops the oldest.
    JitterBuffer(size_t frameBytes, size_t prefetch, size_t maximum);

    /// A repeated packet is dropped, and so is one whose turn has passed.
    void Put(uint16_t sequence, ByteView payload, TurnClock::time_point arrived = {});

    /// With `State::Frame`, swaps the next payload into `payload`.
    State Get(Bytes& payload);

    /// When the payload that `Get` handed out last had been put.
    TurnClock::time_point LastArrival() const { return m_LastArrival; }

    /// Whether `Get` would hand out a payload now.
    bool Ready() const;
    /// Whether the payload that `Get` would hand out now is the first after the start or after running dry.
    bool EndsPrefetch() const { return m_Prefetching && Ready(); }
    /// When the payload that `Get` would hand out now was put. Only when `Ready`.
    TurnClock::time_point NextArrival() const { return m_Packets.front().arrived; }

    /// A frame more than the prefetch has been held at every turn for a second: delay that the pace of the packets no
    /// longer needs, such as a late packet leaves. Unless it is held for the reader, it goes at once.
    bool Standing() const { return m_Standing.Standing(); }
    /// Leaves a standing frame for the reader to let go where it is not missed; it goes here only when it has stood
    /// for several seconds. Until the next `Reset`.
    void HoldStandingFrame() { m_Standing.HoldForReader(true); }
    /// The reader let the standing frame go.
    void OnStandingGone() { m_Standing.Restart(); }

    void Reset();

private:
    struct Packet {
        uint16_t sequence = 0;
        Bytes payload;
        TurnClock::time_point arrived;
    };

    /// What the next turn finds, as both `Get` and `Ready` see it, once the `dropped` oldest packets have gone: no
    /// packet at all, too few yet after running dry, a turn made up for a lone frame that is late, a frame that never
    /// came passed over, or the first packet's frame.
    enum class Turn { Dry, Prefetching, MadeUp, PassedOver, Frame };
    Turn NextTurn(size_t dropped) const;

    std::span<Packet> Held() { return std::span(m_Packets).first(m_Count); }
    std::span<const Packet> Held() const { return std::span(m_Packets).first(m_Count); }
    /// The frames held, less the `dropped` oldest packets.
    size_t Level(size_t dropped = 0) const;
    void DropOldest(size_t count);

    const size_t m_FrameBytes;
    const size_t m_Prefetch;
    const size_t m_Maximum;

    std::vector<Packet> m_Packets;  ///< The first `m_Count` are held, in order; the rest is spare memory.
    size_t m_Count = 0;
    std::optional<uint16_t> m_Expected;
    bool m_Refilled = false;  ///< It ran empty, so the next turn is the first packet's, whatever its number.
    bool m_Prefetching = true;
    bool m_LastGave = false;    ///< The last turn handed out a payload.
    bool m_SecondTurn = false;  ///< The last turn was made up for a lone missing frame, which has this turn to come.
    TurnClock::time_point m_LastArrival;

    StandingDelay m_Standing{m_Prefetch};
};

}  // namespace ilumerio
