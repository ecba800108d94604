#include "xAudio/mediapath/stream/Playout.h"

namespace ilumerio {
namespace {

/// The most sound that is taken from a payload which is decoded whole.
constexpr size_t kMaxFramesPerPayload = 20;

}  // namespace

Playout::Playout(AudioCodec& codec, const StreamInfo& info)
    : m_Codec(codec),
      m_FrameSamples(info.codec.samplesPerFrame()),
      m_Conceals(info.codec.conceal),
      m_Jitter(codec.frameBytes(), info.jitterPrefetch, static_cast<size_t>(info.jitterMaximumMs / info.codec.frameMs)),
      m_Decoded((kMaxFramesPerPayload + 1) * m_FrameSamples) {}

void Playout::Put(uint16_t sequence, ByteView payload) {
    if (payload.size() <= AudioCodec::kMaxPayload) m_Jitter.Put(sequence, payload);
}

void Playout::Fill(Samples frame) {
    while (m_Decoded.size() < frame.size()) {
        if (m_Undecoded.empty()) {
            const JitterBuffer::State state = m_Jitter.Get(m_Payload);
            if (state != JitterBuffer::State::Frame) Conceal(state);
            m_LastState = state;
            if (state != JitterBuffer::State::Frame) break;
            m_Undecoded = m_Payload;
        }
        DecodeNext();
    }
    m_Decoded.take(frame);
}

void Playout::Reset() {
    m_Jitter.Reset();
    m_Undecoded = {};
    m_Decoded.clear();
}

void Playout::DecodeNext() {
    const bool wholeFrames = !m_Undecoded.empty() && m_Undecoded.size() % m_Codec.frameBytes() == 0;
    const size_t size = wholeFrames ? m_Codec.frameBytes() : m_Undecoded.size();
    if (const size_t count = m_Codec.decode(m_Undecoded.first(size), m_Decoded.spare())) {
        m_Decoded.grow(count);
    } else {
        m_Decoded.appendSilence(m_FrameSamples);
    }
    m_Undecoded = m_Undecoded.subspan(size);
}

/// Of a run of missing frames only the first is made up.
void Playout::Conceal(JitterBuffer::State state) {
    const bool stillMissing = state == JitterBuffer::State::Missing && m_LastState == state;
    if (m_Conceals && !stillMissing && m_Codec.recover(m_Decoded.spare().first(m_FrameSamples))) {
        m_Decoded.grow(m_FrameSamples);
    } else {
        m_Decoded.appendSilence(m_FrameSamples - m_Decoded.size());
    }
}

}  // namespace ilumerio
