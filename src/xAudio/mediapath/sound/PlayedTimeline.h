#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// Lines up what the speaker plays with what a microphone of its own captures, as one duplex stream would: each played
/// frame is placed on the capture clock at the moment its own duplex stream captured, and the microphone asks for the
/// samples placed where its frame was captured. Times are the sound system's, in seconds, for the first sample of a
/// frame; positions are counted from frame to frame and follow the times only when they jump (a period lost to an
/// overrun, a restart), so that the jitter of the times does not reach the reference. Two threads, one on each
/// side; its lock is a leaf.
class PlayedTimeline {
public:
    /// `lag` is how much earlier than a captured frame its reference is taken: the speaker's stream hands over what it
    /// captured later than the microphone's own does.
    PlayedTimeline(int clockRate, size_t samplesPerFrame, size_t lag);

    void played(SampleView frame, double capturedAt);

    /// Silence where nothing was played.
    void reference(Samples frame, double capturedAt);

private:
    class Position {
    public:
        int64_t follow(double time, size_t count, int clockRate);

    private:
        int64_t m_Next = 0;
        bool m_Known = false;
    };

    int16_t& at(int64_t position) {
        const auto held = static_cast<int64_t>(m_Ring.size());
        return m_Ring[static_cast<size_t>(((position % held) + held) % held)];
    }

    const int m_ClockRate;
    const size_t m_Lag;
    std::mutex m_Mutex;
    std::vector<int16_t> m_Ring;
    int64_t m_Begin = 0;  ///< The oldest position held, and the one after the newest.
    int64_t m_End = 0;
    Position m_Played;
    Position m_Captured;
};

}  // namespace ilumerio
