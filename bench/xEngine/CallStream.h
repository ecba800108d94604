#pragma once

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace ilumerio::bench {

namespace detail {

enum FirstEvent : int { kNone, kPeriod, kEnded };

/// The first of the stream's first period and its end.
inline std::atomic<int> firstEvent = kNone;

inline void Note(int event) {
    int none = kNone;
    if (firstEvent.compare_exchange_strong(none, event)) firstEvent.notify_all();
}

}  // namespace detail

/// For the stream's callback: its first period has come.
inline void NotePeriod() {
    detail::Note(detail::kPeriod);
}

/// Opens and starts a PortAudio stream of the default microphone and speaker as a call has it (mono, 8 kHz, 20 ms
/// periods, `callback` serving both), and prints the milliseconds from just before `prepare` until the stream has
/// started, or with `awaitPeriod` until `callback` has called `NotePeriod`. On a busy machine PortAudio now and then
/// takes an overrun for a fatal error and ends the stream before its first period; the stream is then opened and
/// started anew, as the engine's sound device does, the clock running on. PortAudio's own set-up comes before the
/// clock starts. Returns the program's exit status: 1 when `prepare` returns false or the stream does not start.
template <typename Prepare>
int TimeCallStreamStart(PaStreamCallback* callback, Prepare&& prepare, bool awaitPeriod) {
    constexpr int kMaxRestarts = 10;
    if (Pa_Initialize()) return 1;
    const PaStreamParameters input{Pa_GetDefaultInputDevice(), 1, paInt16, 0.02, nullptr};
    const PaStreamParameters output{Pa_GetDefaultOutputDevice(), 1, paInt16, 0.02, nullptr};
    const auto start = std::chrono::steady_clock::now();
    if (!prepare()) return 1;
    PaStream* stream = nullptr;
    for (int restarts = 0;; ++restarts) {
        detail::firstEvent = detail::kNone;
        if (Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, callback, nullptr) ||
            Pa_SetStreamFinishedCallback(stream, [](void*) { detail::Note(detail::kEnded); }) || Pa_StartStream(stream))
            return 1;
        if (!awaitPeriod) break;
        detail::firstEvent.wait(detail::kNone);
        if (detail::firstEvent == detail::kPeriod) break;
        Pa_CloseStream(stream);
        if (restarts == kMaxRestarts) return 1;
    }
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    return Pa_Terminate();
}

}  // namespace ilumerio::bench
