#pragma once

#include <portaudio.h>

#include <chrono>
#include <cstdio>

namespace ilumerio::bench {

/// Opens and starts a PortAudio stream of the default microphone and speaker as a call has it (mono, 8 kHz, 20 ms
/// periods, `callback` serving both), and prints the milliseconds from just before `prepare` until `started` has
/// returned. PortAudio's own set-up comes before the clock starts. Returns the program's exit status: 1 when
/// `prepare` returns false or the stream does not start.
template <typename Prepare, typename Started>
int TimeCallStreamStart(PaStreamCallback* callback, Prepare&& prepare, Started&& started) {
    if (Pa_Initialize()) return 1;
    const PaStreamParameters input{Pa_GetDefaultInputDevice(), 1, paInt16, 0.02, nullptr};
    const PaStreamParameters output{Pa_GetDefaultOutputDevice(), 1, paInt16, 0.02, nullptr};
    const auto start = std::chrono::steady_clock::now();
    PaStream* stream = nullptr;
    if (!prepare() || Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, callback, nullptr) ||
        Pa_StartStream(stream))
        return 1;
    started();
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    return Pa_Terminate();
}

}  // namespace ilumerio::bench
