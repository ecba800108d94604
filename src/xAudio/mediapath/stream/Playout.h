#pragma once

#include "xAudio/mediapath/rtp/JitterBuffer.h"
#include "xAudio/mediapath/stream/StreamInfo.h"

namespace ilumerio {

/// Turns payloads of any length, in any order, into one frame of sound for each request. For one thread at a time.
class Playout {
public:
    Playout(AudioCodec& codec, const StreamInfo& info);

    void Put(uint16_t sequence, ByteView payload);
    void Fill(Samples frame);
    void Reset();

private:
    void DecodeNext();
    void Conceal(JitterBuffer::State state);

    AudioCodec& m_Codec;
    const size_t m_FrameSamples;
    const bool m_Conceals;
    JitterBuffer m_Jitter;
    JitterBuffer::State m_LastState = JitterBuffer::State::Missing;
    Bytes m_Payload;
    ByteView m_Undecoded;  ///< The further frames of `m_Payload`.
    SampleQueue m_Decoded;
};

}  // namespace ilumerio
