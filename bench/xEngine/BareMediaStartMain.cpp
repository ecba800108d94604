// What a sign-in's start of the media costs at the least: the milliseconds to start libsrtp, which runs its
// self-tests, and to open and start a PortAudio stream of the default microphone and speaker, as a call has it.
// NSS, which Debian's libsrtp ciphers through, is held up around libsrtp's start as the engine does, so that its
// self-tests do not set NSS up and down for each cipher. PortAudio's own set-up is left out, as an engine has it done
// once for its process.

#include <nss.h>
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
    NSSInitContext* nss = NSS_InitContext("", "", "", "", nullptr,
                                          NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB |
                                              NSS_INIT_FORCEOPEN | NSS_INIT_NOROOTINIT | NSS_INIT_OPTIMIZESPACE);
    if (!nss || srtp_init() != srtp_err_status_ok) return 1;
    if (Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, Silent, nullptr) || Pa_StartStream(stream))
        return 1;
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    srtp_shutdown();
    NSS_ShutdownContext(nss);
    return Pa_Terminate();
}
