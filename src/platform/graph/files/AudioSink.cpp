/*
 * Queues PCM on a sound device and sets the graph's clock from what is still unplayed. Receive
 * holds the source back until at most kQueued of sound is pending, corrects the clock, then queues
 * the sample. It needs a graph with a clock.
 */
#include "platform/graph/files/AudioSink.h"

#include "platform/graph/Clock.h"

namespace ilumerio::graph {
namespace {

using namespace std::chrono_literals;

constexpr auto kQueued = 400ms;
constexpr auto kTolerance = 40ms;

}  // namespace

std::optional<Format> AudioSink::Connect(const Format& input) {
    if (input.subtype == Subtype::Pcm && !m_Output)
        m_Output = QueuedOutput::Open(m_Device, {input.rate, input.channels});
    return m_Output ? std::optional(input) : std::nullopt;
}

MediaTime AudioSink::Pending() const {
    // At 192000 bytes a second, 76800 pending bytes are 400 ms.
    return MediaTime(1s) * static_cast<int64_t>(m_Output->BytesPending()) / m_Output->Format().BytesPerSecond();
}

bool AudioSink::WaitUntilPending(MediaTime atMost) const {
    const auto bytes = static_cast<uint64_t>(atMost * m_Output->Format().BytesPerSecond() / 1s);
    // That time has long passed, so the clock is asked merely whether the graph still runs. The 50
    // ms slices below let a stop or a lost device be noticed.
    while (!m_Output->HasFailed() && GetClock()->WaitUntil(MediaTime::min())) {
        if (m_Output->WaitUntilPending(bytes, 50ms)) return true;
    }
    return false;
}

void AudioSink::Receive(const Sample& sample) {
    Clock& clock = *GetClock();
    if (!WaitUntilPending(kQueued)) {
        clock.WaitUntil(sample.time);  // Without a device the film goes on in silence, at its own pace.
        return;
    }
    // The new sample is heard after all that is pending. Small differences are left alone, so the
    // clock does not jitter.
    if (const MediaTime heard = sample.time - Pending(); std::chrono::abs(heard - clock.Now()) > kTolerance)
        clock.Set(heard);
    m_Output->Queue(sample.Data());
}

void AudioSink::EndOfStream() {
    // Lets the queued sound play out before the end is passed on.
    WaitUntilPending({});
    Filter::EndOfStream();
}

}  // namespace ilumerio::graph
