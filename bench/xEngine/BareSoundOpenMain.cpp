// What opening the sound device costs at the least: the milliseconds from opening a PortAudio stream of the default
// microphone and speaker, as a call does, to its first captured frame.

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

std::atomic<bool> heard = false;

int Listen(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    heard = true;
    heard.notify_one();
    return paContinue;
}

}  // namespace

int main() {
    if (Pa_Initialize()) return 1;
    const PaStreamParameters input{Pa_GetDefaultInputDevice(), 1, paInt16, 0.02, nullptr};
    const PaStreamParameters output{Pa_GetDefaultOutputDevice(), 1, paInt16, 0.02, nullptr};
    const auto start = std::chrono::steady_clock::now();
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, Listen, nullptr) || Pa_StartStream(stream))
        return 1;
    heard.wait(false);
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    return Pa_Terminate();
}
