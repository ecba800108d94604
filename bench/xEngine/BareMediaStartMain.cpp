// What a sign-in's start of the media costs at the least: the milliseconds to start libsrtp, which runs its
// self-tests, and to open and start a PortAudio stream of the default microphone and speaker, as a call has it.
// PortAudio's own set-up is left out, as an engine has it done once for its process.

#include <portaudio.h>
#include <srtp2/srtp.h>

#include <chrono>
#include <cstdio>

namespace {

int Silent(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    return paContinue;
}

}  // namespace

int main() {
    if (Pa_Initialize()) return 1;
    const PaStreamParameters input{Pa_GetDefaultInputDevice(), 1, paInt16, 0.02, nullptr};
    const PaStreamParameters output{Pa_GetDefaultOutputDevice(), 1, paInt16, 0.02, nullptr};
    const auto start = std::chrono::steady_clock::now();
    PaStream* stream = nullptr;
    if (srtp_init() != srtp_err_status_ok) return 1;
    if (Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, Silent, nullptr) || Pa_StartStream(stream))
        return 1;
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    srtp_shutdown();
    return Pa_Terminate();
}
