#pragma once

#include "xAudio/mediapath/core/FrameWaits.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"
#include "xAudio/mediapath/rtp/JitterBuffer.h"
#include "xAudio/mediapath/stream/StreamInfo.h"

namespace ilumerio {

/// Turns payloads of any length, in any order, into one frame of sound for each turn. For one thread at a time.
class Playout {
public:
    Playout(AudioCodec& codec, const StreamInfo& info);

    void Put(uint16_t sequence, ByteView payload, TurnClock::time_point arrived = {});

    /// Before the turn that begins at `turn`: when a frame more is held than the frames' pace needs, and the next is
    /// silent in a pause of the far end's, lets it go; so it does early in a flow, before the far end has spoken. So
    /// does the first frame of a flow that came just after the last turn began, if it is silent. True when the turn's
    /// frame has then still to come, and is worth a moment's wait.
    bool ShedSurplus(size_t frameSamples, TurnClock::time_point turn);

    void Fill(Samples frame, TurnClock::time_point turn = {});

    /// Empties the buffer for a new path or a new start of the sender's; a frame missing after it is still made up
    /// from the sound just before.
    void Reset();
    /// Empties it as the listener stops hearing: nothing is made up from the sound before, which is stale once the
    /// pause ends.
    void Forget();

private:
    bool StartsATurnBehind(TurnClock::time_point turn) const;
    void Serve(size_t samples, TurnClock::time_point turn);
    void DecodeNext();
    void Conceal(JitterBuffer::State state);

    AudioCodec& m_Codec;
    const size_t m_FrameSamples;
    const bool m_Conceals;
    /// A first frame of a flow that has waited this long or longer at a turn came just after the turn before: the
    /// prefetch, less a quarter of a period.
    const TurnClock::duration m_BehindAfterWaiting;
    JitterBuffer m_Jitter;
    JitterBuffer::State m_LastState = JitterBuffer::State::Missing;
    Bytes m_Payload;
    ByteView m_Undecoded;  ///< The further frames of `m_Payload`.
    SampleQueue m_Decoded;
    FrameWaits m_Waits;
    SilenceDetector m_Pause;  ///< Of what is played, so that only a frame well within a pause goes.
    bool m_InPause = false;
    bool m_Served = false;  ///< The turn's frame was decoded before it, and kept.
    bool m_Heard = false;   ///< Sound was decoded since the last pause, so that a missing frame may be made up from it.
    bool m_Spoken = false;  ///< A frame louder than silence has been played since the flow began.
};

}  // namespace ilumerio
