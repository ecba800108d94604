// The least that PortAudio can do: bare-sound-loop SOURCE SINK plays the sound server's source on its sink until a
// line comes. The devices are asked for as the engine's sound device asks for them, by the server's own names through
// ALSA's pulse plugin, with the same period and suggested latency, so that both go through the same buffers.

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int kRate = 8000;
constexpr unsigned long kPeriod = 160;

int Copy(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
         void*) {
    std::memcpy(out, in, 2 * frames);
    return paContinue;
}

struct Device {
    explicit Device(const char* name) : text("pulse:\"" + std::string(name) + "\"") {
        PaAlsa_InitializeStreamInfo(&alsa);
        alsa.deviceString = text.c_str();
        parameters = {paUseHostApiSpecificDeviceSpecification, 1, paInt16, static_cast<double>(kPeriod) / kRate, &alsa};
    }

    std::string text;
    PaAlsaStreamInfo alsa{};
    PaStreamParameters parameters{};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bare-sound-loop SOURCE SINK\n";
        return 2;
    }
    const Device input(argv[1]), output(argv[2]);
    PaStream* stream = nullptr;
    if (Pa_Initialize() ||
        Pa_OpenStream(&stream, &input.parameters, &output.parameters, kRate, kPeriod, paClipOff, Copy, nullptr) ||
        Pa_StartStream(stream)) {
        std::cerr << "bare-sound-loop: the devices did not start\n";
        return 1;
    }
    std::cout << "playing" << std::endl;
    std::cin.get();
    Pa_AbortStream(stream);  // At once, as ending a call does.
    Pa_CloseStream(stream);
    std::cout << "stopped" << std::endl;
    return Pa_Terminate();
}
