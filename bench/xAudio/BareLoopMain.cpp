// The least that PortAudio can do: bare-sound-loop SOURCE SINK [MICROPHONE] plays the sound server's source on its sink
// until a line comes. The devices are asked for as the engine's sound device asks for them, by the server's own names
// through ALSA's pulse plugin, with the same period and suggested latency, so that both go through the same buffers.
// With MICROPHONE it also holds that source in a capture stream of its own, started after the loop and ended after it,
// as a call holds its microphone beside its speaker's duplex stream.

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int kRate = 8000;
constexpr unsigned long kPeriod = 160;

int Ignore(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    return paContinue;
}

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
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: bare-sound-loop SOURCE SINK [MICROPHONE]\n";
        return 2;
    }
    const Device input(argv[1]), output(argv[2]), microphone(argc == 4 ? argv[3] : argv[1]);
    PaStream* stream = nullptr;
    PaStream* own = nullptr;
    if (Pa_Initialize() ||
        Pa_OpenStream(&stream, &input.parameters, &output.parameters, kRate, kPeriod, paClipOff, Copy, nullptr) ||
        (argc == 4 &&
         Pa_OpenStream(&own, &microphone.parameters, nullptr, kRate, kPeriod, paClipOff, Ignore, nullptr)) ||
        Pa_StartStream(stream) || (own && Pa_StartStream(own))) {
        std::cerr << "bare-sound-loop: the devices did not start\n";
        return 1;
    }
    std::cout << "playing" << std::endl;
    std::cin.get();
    // At once, as ending a call does.
    for (PaStream* ended : {stream, own}) {
        if (!ended) continue;
        Pa_AbortStream(ended);
        Pa_CloseStream(ended);
    }
    std::cout << "stopped" << std::endl;
    return Pa_Terminate();
}
