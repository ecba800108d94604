// The least that PortAudio can do: bare-sound-loop SOURCE SINK [MICROPHONE] plays the sound server's source on its sink
// until a line comes. The devices are asked for as the engine's sound device asks for them, by the server's own names
// through ALSA's pulse plugin, with the same period and suggested latency, so that both go through the same buffers.
// With MICROPHONE it also holds that source in a capture stream of its own, started after the loop and ended after it,
// as a call holds its microphone beside its speaker's duplex stream.
//
// bare-sound-loop --as-call SOURCE SPEAKER MICROPHONE SINK opens instead the streams that a call between two engines
// opens, and plays each direction as a call does, with no coding, network or jitter buffer. The one end holds SOURCE
// in a capture stream of its own beside a duplex stream of SOURCE and SPEAKER, the other MICROPHONE in its own beside a
// duplex stream of MICROPHONE and SINK, the duplex streams started first. Each capture stream hands its periods to the
// other end's duplex stream, whose every period plays the newest period handed over, waiting for it up to half a
// period if none has come, as the mixing cycle does; a period missed is never played late. So SOURCE plays on SINK.
// Each period goes through the microphone's voice band-pass first, as a call's capture chain sends it: its phase holds
// speech back by some half a millisecond, which a call bears wherever the server placed its streams.
// The streams' threads run time-critical, as the sound device's do: it opens and starts its streams from a thread that
// passes its real-time policy on to the threads that PortAudio and the server's client library start. With ordinary
// threads, beside busy processors PortAudio now and then ends a duplex stream as it starts, before its first period,
// and the sink hears nothing.

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "platform/system/Futex.h"
#include "platform/system/ThisThread.h"
#include "xAudio/mediapath/dsp/CaptureFilter.h"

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

/// One capture callback writes, one playback callback reads: each period goes into the next of a few slots, and the
/// reader takes the newest one it has not played, waiting up to half a period for one, or plays silence.
class HandOver {
public:
    static int Capture(const void* in, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* self) {
        auto& hand = *static_cast<HandOver*>(self);
        const unsigned next = hand.m_Written.load(std::memory_order_relaxed) + 1;
        auto& slot = hand.m_Slots[next % kSlots];
        std::memcpy(slot.data(), in, 2 * frames);
        hand.m_Filter.process(std::span(slot).first(frames));
        hand.m_Written.store(next, std::memory_order_release);
        ilumerio::WakeAll(hand.m_Written);
        return paContinue;
    }

    static int Play(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void* self) {
        auto& hand = *static_cast<HandOver*>(self);
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        unsigned written = hand.m_Written.load(std::memory_order_acquire);
        for (auto now = std::chrono::steady_clock::now(); written == hand.m_Played && now < deadline;
             now = std::chrono::steady_clock::now()) {
            ilumerio::WaitWhile(hand.m_Written, written, deadline - now);
            written = hand.m_Written.load(std::memory_order_acquire);
        }
        if (written == hand.m_Played) {
            std::memset(out, 0, 2 * frames);
        } else {
            std::memcpy(out, hand.m_Slots[written % kSlots].data(), 2 * frames);
            hand.m_Played = written;
        }
        return paContinue;
    }

private:
    static constexpr std::chrono::microseconds kWait{1'000'000 * kPeriod / kRate / 2};
    // The writer gets at most a period or two ahead of the newest slot read.
    static constexpr unsigned kSlots = 4;
    std::array<std::array<int16_t, kPeriod>, kSlots> m_Slots{};
    std::atomic<unsigned> m_Written{0};
    ilumerio::CaptureFilter m_Filter;  // The writer's own.
    unsigned m_Played = 0;             // The reader's own.
};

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

/// The streams of one end of a call: a duplex one that plays what the other end hands over, and a capture one of its
/// own that hands over to the other end.
struct End {
    PaStream* speaker = nullptr;
    PaStream* microphone = nullptr;
    HandOver heard;
};

bool Open(End& end, End& other, const Device& capture, const Device& playback) {
    return Pa_OpenStream(&end.speaker, &capture.parameters, &playback.parameters, kRate, kPeriod, paClipOff,
                         HandOver::Play, &end.heard) == paNoError &&
           Pa_OpenStream(&end.microphone, &capture.parameters, nullptr, kRate, kPeriod, paClipOff, HandOver::Capture,
                         &other.heard) == paNoError;
}

bool Start(End& end) {
    return Pa_StartStream(end.speaker) == paNoError && Pa_StartStream(end.microphone) == paNoError;
}

}  // namespace

int main(int argc, char** argv) {
    const bool asCall = argc == 6 && std::string(argv[1]) == "--as-call";
    if (!asCall && argc != 3 && argc != 4) {
        std::cerr << "usage: bare-sound-loop SOURCE SINK [MICROPHONE] | --as-call SOURCE SPEAKER MICROPHONE SINK\n";
        return 2;
    }
    std::vector<PaStream*> streams;  // In the order in which a call ends them.
    if (asCall) {
        ilumerio::SetThisThreadPriority(ilumerio::ThreadPriority::TimeCritical, ilumerio::ToNewThreads::PassedOn);
    }
    bool started = Pa_Initialize() == paNoError;
    End mouth, ear;
    if (asCall) {
        const Device source(argv[2]), speaker(argv[3]), microphone(argv[4]), sink(argv[5]);
        started = started && Open(mouth, ear, source, speaker) && Start(mouth) && Open(ear, mouth, microphone, sink) &&
                  Start(ear);
        streams = {ear.speaker, ear.microphone, mouth.speaker, mouth.microphone};
    } else {
        const Device input(argv[1]), output(argv[2]), microphone(argc == 4 ? argv[3] : argv[1]);
        PaStream* stream = nullptr;
        PaStream* own = nullptr;
        started =
            started &&
            !Pa_OpenStream(&stream, &input.parameters, &output.parameters, kRate, kPeriod, paClipOff, Copy, nullptr) &&
            (argc == 3 ||
             !Pa_OpenStream(&own, &microphone.parameters, nullptr, kRate, kPeriod, paClipOff, Ignore, nullptr)) &&
            !Pa_StartStream(stream) && (!own || !Pa_StartStream(own));
        streams = {stream, own};
    }
    if (!started) {
        std::cerr << "bare-sound-loop: the devices did not start\n";
        return 1;
    }
    std::cout << "playing" << std::endl;
    std::cin.get();
    // At once, as ending a call does.
    for (PaStream* ended : streams) {
        if (!ended) continue;
        Pa_AbortStream(ended);
        Pa_CloseStream(ended);
    }
    std::cout << "stopped" << std::endl;
    return Pa_Terminate();
}
