// What opening the sound device for a call costs at the least. bare-sound-open duplex|playback stays for as many
// openings as lines come on its standard input, as an engine stays for its calls. For each line it opens and starts the
// streams that a call's sound device opens, in its order and its way, until the microphone's first captured period,
// when a call's first sound leaves. It prints when it read the line and when that period came, in nanoseconds of the
// monotonic clock, so that the bench can time it from its own writing of the line as it times a call from its
// command, and the milliseconds of each step:
//
//   opened READ FIRST list L speaker S microphone M start-speaker T start-microphone U first-period P restarts R
//
// then ends the streams at once, the speaker's first, as ending a call does, and prints "closed".
//
// The sound device asks the sound server for its devices over one connection, opens the speaker's stream (with
// "duplex" it takes in the microphone as well, with "playback" it only plays), then the microphone's own, starts the
// speaker's and then the microphone's. Its devices are the server's defaults, asked for by the server's own names
// through ALSA's pulse plugin, mono at 8 kHz with the call's period and suggested latency. The thread that opens and
// starts them is time-critical and passes that on to the threads that PortAudio and the server's client library start,
// as the sound device's control thread does. On a busy machine PortAudio now and then takes an overrun for a fatal
// error and ends a stream before its first period; the microphone's is then opened and started anew, as the sound
// device does, the clock running on. PortAudio's own set-up comes before the first line, as an engine has done it by
// its first call.

#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ThisThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 8000;
constexpr unsigned long kPeriod = 160;
constexpr int kMaxRestarts = 10;

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

/// The sound server's default source and sink, each checked against the server's list of its kind, as a call's sound
/// device chooses from those lists.
struct Devices {
    std::string source;
    std::string sink;
    std::vector<std::string> sources;
    std::vector<std::string> sinks;

    bool Listed() const {
        return std::ranges::find(sources, source) != sources.end() && std::ranges::find(sinks, sink) != sinks.end();
    }
};

/// Over one connection, its three questions asked together. Empty without a sound server.
std::optional<Devices> ListDevices() {
    Devices devices;
    pa_mainloop* const loop = pa_mainloop_new();
    pa_context* const context = pa_context_new(pa_mainloop_get_api(loop), "bare-sound-open");
    bool good = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (good && pa_context_get_state(context) != PA_CONTEXT_READY) {
        good = PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && pa_mainloop_iterate(loop, 1, nullptr) >= 0;
    }
    if (good) {
        const auto server = [](pa_context*, const pa_server_info* info, void* self) {
            auto& found = *static_cast<Devices*>(self);
            found.source = info->default_source_name ? info->default_source_name : "";
            found.sink = info->default_sink_name ? info->default_sink_name : "";
        };
        const auto source = [](pa_context*, const pa_source_info* info, int end, void* self) {
            if (!end) static_cast<Devices*>(self)->sources.emplace_back(info->name);
        };
        const auto sink = [](pa_context*, const pa_sink_info* info, int end, void* self) {
            if (!end) static_cast<Devices*>(self)->sinks.emplace_back(info->name);
        };
        std::vector<pa_operation*> asked{pa_context_get_server_info(context, server, &devices),
                                         pa_context_get_source_info_list(context, source, &devices),
                                         pa_context_get_sink_info_list(context, sink, &devices)};
        const auto running = [&] {
            return std::ranges::any_of(asked, [](pa_operation* operation) {
                return operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING;
            });
        };
        while (good && running())
            good = pa_mainloop_iterate(loop, 1, nullptr) >= 0;
        for (pa_operation* operation : asked) {
            good = operation && good;
            if (operation) pa_operation_unref(operation);
        }
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    if (!good || !devices.Listed()) return std::nullopt;
    return devices;
}

struct Device {
    explicit Device(const std::string& name) : text("pulse:\"" + name + "\"") {
        PaAlsa_InitializeStreamInfo(&alsa);
        alsa.deviceString = text.c_str();
        parameters = {paUseHostApiSpecificDeviceSpecification, 1, paInt16, static_cast<double>(kPeriod) / kRate, &alsa};
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::string text;
    PaAlsaStreamInfo alsa{};
    PaStreamParameters parameters{};
};

enum FirstEvent : int { kNone, kFirstPeriod, kEnded };

/// The first of the microphone's stream's first period and its end.
std::atomic<int> g_FirstEvent = kNone;

void Note(int event) {
    int none = kNone;
    if (g_FirstEvent.compare_exchange_strong(none, event)) g_FirstEvent.notify_all();
}

int Play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
         void*) {
    std::fill_n(static_cast<int16_t*>(output), frames, int16_t{0});
    return paContinue;
}

/// When the first period came, taken in its callback, where a call's first sound leaves.
std::atomic<Clock::rep> g_FirstPeriodAt = 0;

int Capture(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    if (g_FirstEvent == kNone) g_FirstPeriodAt = Clock::now().time_since_epoch().count();
    Note(kFirstPeriod);
    return paContinue;
}

/// Opened as the sound device opens each stream: the stream, its latencies read and its end watched.
bool Open(PaStream*& stream, const PaStreamParameters* input, const PaStreamParameters* output,
          PaStreamCallback* callback, PaStreamFinishedCallback* finished) {
    return Pa_OpenStream(&stream, input, output, kRate, kPeriod, paClipOff, callback, nullptr) == paNoError &&
           Pa_GetStreamInfo(stream) && Pa_SetStreamFinishedCallback(stream, finished) == paNoError;
}

void End(PaStream*& stream) {
    if (!stream) return;
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream = nullptr;
}

/// One opening, printed; false when a stream does not open or start.
bool OpenAsCall(bool duplex, Clock::time_point start) {
    auto last = start;
    std::string steps;
    const auto step = [&](const char* name, Clock::time_point now = Clock::now()) {
        char figure[64];
        std::snprintf(figure, sizeof figure, " %s %.3f", name, Milliseconds(now - last));
        steps += figure;
        last = now;
    };
    const std::optional<Devices> devices = ListDevices();
    if (!devices) return false;
    step("list");
    const Device microphone(devices->source), speaker(devices->sink);
    PaStream* speakerStream = nullptr;
    PaStream* microphoneStream = nullptr;
    const auto ignore = [](void*) {};
    bool good = Open(speakerStream, duplex ? &microphone.parameters : nullptr, &speaker.parameters, Play, ignore);
    step("speaker");
    g_FirstEvent = kNone;
    const auto ended = [](void*) { Note(kEnded); };
    good = good && Open(microphoneStream, &microphone.parameters, nullptr, Capture, ended);
    step("microphone");
    good = good && Pa_StartStream(speakerStream) == paNoError;
    step("start-speaker");
    good = good && Pa_StartStream(microphoneStream) == paNoError;
    step("start-microphone");
    int restarts = 0;
    for (; good; ++restarts) {
        g_FirstEvent.wait(kNone);
        if (g_FirstEvent == kFirstPeriod) break;
        End(microphoneStream);
        g_FirstEvent = kNone;
        good = restarts < kMaxRestarts && Open(microphoneStream, &microphone.parameters, nullptr, Capture, ended) &&
               Pa_StartStream(microphoneStream) == paNoError;
    }
    if (good) {
        step("first-period", Clock::time_point(Clock::duration(g_FirstPeriodAt.load())));
        const auto nanoseconds = [](Clock::time_point time) {
            return static_cast<long long>(std::chrono::nanoseconds(time.time_since_epoch()).count());
        };
        std::printf("opened %lld %lld%s restarts %d\n", nanoseconds(start), nanoseconds(last), steps.c_str(), restarts);
        std::fflush(stdout);
    }
    End(speakerStream);
    End(microphoneStream);
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string form = argc == 2 ? argv[1] : "";
    if (form != "duplex" && form != "playback") {
        std::cerr << "usage: bare-sound-open duplex|playback\n";
        return 2;
    }
    ilumerio::SetThisThreadPriority(ilumerio::ThreadPriority::TimeCritical, ilumerio::ToNewThreads::PassedOn);
    if (Pa_Initialize() != paNoError) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (!OpenAsCall(form == "duplex", Clock::now())) {
            std::cerr << "bare-sound-open: the streams did not start\n";
            Pa_Terminate();
            return 1;
        }
        std::printf("closed\n");
        std::fflush(stdout);
    }
    return Pa_Terminate() == paNoError ? 0 : 1;
}
