// The least that PortAudio can do: plays the default microphone on the default speaker until a line comes.

#include <portaudio.h>

#include <cstring>
#include <iostream>

namespace {

int Copy(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
         void*) {
    std::memcpy(out, in, 2 * frames);
    return paContinue;
}

}  // namespace

int main() {
    Pa_Initialize();
    const PaStreamParameters input{Pa_GetDefaultInputDevice(), 1, paInt16, 0.02, nullptr};
    const PaStreamParameters output{Pa_GetDefaultOutputDevice(), 1, paInt16, 0.02, nullptr};
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, &input, &output, 8000, 160, paClipOff, Copy, nullptr) || Pa_StartStream(stream))
        return 1;
    std::cin.get();
    Pa_AbortStream(stream);  // At once, as ending a call does.
    Pa_CloseStream(stream);
    std::cout << "stopped" << std::endl;
    return Pa_Terminate();
}
