#include "xAudio/mediapath/stream/Playout.h"

#include <algorithm>
#include <utility>

#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"

namespace ilumerio {
namespace {

/// The most sound that is taken from a payload which is decoded whole.
constexpr size_t kMaxFramesPerPayload = 20;

/// A frame's level on the silence detector's scale.
int LevelOf(SampleView frame) {
    return static_cast<int>(g711::LogLevel(SilenceDetector::averageLevel(frame)));
}

}  // namespace

Playout::Playout(AudioCodec& codec, const StreamInfo& info)
    : m_Codec(codec),
      m_FrameSamples(info.codec.samplesPerFrame()),
      m_Conceals(info.codec.conceal),
      m_BehindAfterWaiting(std::chrono::milliseconds(info.codec.frameMs) *
                           (static_cast<int>(std::max<size_t>(info.jitterPrefetch, 1)) * 4 - 1) / 4),
      m_Jitter(codec.frameBytes(), info.jitterPrefetch, static_cast<size_t>(info.jitterMaximumMs / info.codec.frameMs)),
      m_Decoded((kMaxFramesPerPayload + 1) * m_FrameSamples),
      m_Waits(std::chrono::milliseconds(info.codec.frameMs)),
      m_Pause(info.codec.info.clockRate, m_FrameSamples) {}

void Playout::Put(uint16_t sequence, ByteView payload, TurnClock::time_point arrived) {
    if (payload.size() <= AudioCodec::kMaxPayload) m_Jitter.Put(sequence, payload, arrived);
}

bool Playout::ShedSurplus(size_t frameSamples, TurnClock::time_point turn) {
    // The turn that a flow's first frame comes in sets the place of all that follow it: one that came just after a
    // turn that did not wait for it would leave each of them a turn late. So it is waited for.
    if (m_Waits.AwaitingFirst() && !m_Jitter.Ready()) return true;
    const bool behind = StartsATurnBehind(turn);
    // Before the far end has spoken, a flow's first frames need no pause for one of them to go.
    const auto unspoken = [&] { return !m_Spoken && m_Waits.Starting(); };
    const auto surplus = [&] {
        return behind || m_Waits.Surplus() || m_Jitter.Standing() || (unspoken() && m_Waits.SurplusAtStart());
    };
    if (m_Served || !surplus() || m_Decoded.size() > 0 || !m_Undecoded.empty() || !m_Jitter.Ready()) return false;
    // Decoded all the same, so that a codec that remembers stays in step with the sender.
    Serve(frameSamples, turn);
    // Serving noted how long this frame had waited, which may end the surplus.
    const int level = LevelOf(m_Decoded.content());
    if (surplus() && (m_InPause || behind || unspoken()) && level <= m_Pause.threshold()) {
        // Both watches saw the same frame, whichever saw it first.
        m_Decoded.clear();
        m_Waits.Restart();
        m_Jitter.OnStandingGone();
        return !m_Jitter.Ready();
    }
    m_Served = true;
    return false;
}

/// The first frame of a flow that came just after the last turn began: the cycle did not wait for it, since no frame
/// was due, and each later frame, coming as early in its turn, would be there a turn before it is played. Letting this
/// one go, while it is silent, such as the sender's frames before anyone speaks, costs nothing: the next is due within
/// the turn and is waited for. A frame of speech stays, for the rules that let a frame go in a pause.
bool Playout::StartsATurnBehind(TurnClock::time_point turn) const {
    if (!m_Jitter.EndsPrefetch() || m_Jitter.NextArrival() == TurnClock::time_point()) return false;
    return turn - m_Jitter.NextArrival() >= m_BehindAfterWaiting;
}

void Playout::Fill(Samples frame, TurnClock::time_point turn) {
    if (!std::exchange(m_Served, false)) Serve(frame.size(), turn);
    m_Decoded.take(frame);
    m_InPause = m_Pause.detect(frame);
    if (!m_Spoken) m_Spoken = LevelOf(frame) > m_Pause.threshold();
    // Until the far end has paused once, there is no telling when it will, and a frame that a late packet or the
    // start of its stream added goes as the jitter buffer sees it.
    if (m_InPause) m_Jitter.HoldStandingFrame();
}

/// Decodes the turn's sound, and notes how long its frame had waited when it is a frame of its own.
void Playout::Serve(size_t samples, TurnClock::time_point turn) {
    const bool fresh = m_Decoded.size() == 0 && m_Undecoded.empty();
    std::optional<TurnClock::duration> waited;
    int payloads = 0;
    while (m_Decoded.size() < samples) {
        if (m_Undecoded.empty()) {
            const JitterBuffer::State state = m_Jitter.Get(m_Payload);
            if (state != JitterBuffer::State::Frame) Conceal(state);
            m_LastState = state;
            if (state != JitterBuffer::State::Frame) {
                payloads = -1;
                break;
            }
            if (payloads++ == 0) waited = turn - m_Jitter.LastArrival();
            m_Undecoded = m_Payload;
        }
        DecodeNext();
    }
    const bool ownFrame = fresh && payloads == 1 && m_Undecoded.empty() && m_Decoded.size() == samples;
    m_Waits.OnTurn(ownFrame ? waited : std::nullopt);
}

void Playout::Reset() {
    m_Jitter.Reset();
    m_Undecoded = {};
    m_Decoded.clear();
    m_Waits.NewFlow();
    m_Served = false;
    m_Spoken = false;
}

void Playout::Forget() {
    Reset();
    m_Heard = false;
}

void Playout::DecodeNext() {
    const bool wholeFrames = !m_Undecoded.empty() && m_Undecoded.size() % m_Codec.frameBytes() == 0;
    const size_t size = wholeFrames ? m_Codec.frameBytes() : m_Undecoded.size();
    if (const size_t count = m_Codec.decode(m_Undecoded.first(size), m_Decoded.spare())) {
        m_Decoded.grow(count);
        m_Heard = true;
    } else {
        m_Decoded.appendSilence(m_FrameSamples);
    }
    m_Undecoded = m_Undecoded.subspan(size);
}

/// Of a run of missing frames only the first is made up, and never from what was heard before a pause.
void Playout::Conceal(JitterBuffer::State state) {
    const bool stillMissing = state == JitterBuffer::State::Missing && m_LastState == state;
    if (m_Conceals && m_Heard && !stillMissing && m_Codec.recover(m_Decoded.spare().first(m_FrameSamples))) {
        m_Decoded.grow(m_FrameSamples);
    } else {
        m_Decoded.appendSilence(m_FrameSamples - m_Decoded.size());
    }
}

}  // namespace ilumerio
