#include "platform/sound/SoundDevice.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// A conversation needs the shortest buffer that works. One-way streams can afford to ride out a busy moment.
constexpr int kDuplexBufferedFrames = 1;
constexpr int kOneWayBufferedFrames = 4;

/// PortAudio's set-up, opening and closing are not safe against each other.
std::mutex g_PortAudioMutex;

SoundStatus StatusOf(PaError error) {
    if (error == paNoError) return SoundStatus::Ok;
    return static_cast<SoundStatus>(static_cast<int>(SoundStatus::PortAudioBase) + error - paNotInitialized);
}

void IgnoreAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

/// Once for the process, since it probes every sound card. ALSA and JACK would print a complaint for all they lack.
PaError InitializePortAudio() {
    static const PaError result = [] {
        snd_lib_error_set_handler(IgnoreAlsaComplaint);
        using SetJackHandler = void (*)(void (*)(const char*));
        if (const auto set = reinterpret_cast<SetJackHandler>(dlsym(RTLD_DEFAULT, "jack_set_error_function"))) {
            set([](const char*) {});
        }
        return Pa_Initialize();
    }();
    return result;
}

/// PortAudio lists the sound server as a single device, but lets ALSA's name for one of its sinks or sources through.
class Endpoint {
public:
    Endpoint(const SoundDeviceInfo& device, int channelCount, double latency) : m_Name("pulse:\"" + device.id + "\"") {
        PaAlsa_InitializeStreamInfo(&m_Alsa);
        m_Alsa.deviceString = m_Name.c_str();
        m_Parameters = {paUseHostApiSpecificDeviceSpecification, channelCount, paInt16, latency, &m_Alsa};
    }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    const PaStreamParameters* Parameters() const { return &m_Parameters; }

private:
    std::string m_Name;
    PaAlsaStreamInfo m_Alsa{};
    PaStreamParameters m_Parameters{};
};

std::chrono::milliseconds Milliseconds(PaTime seconds) {
    return std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct SoundDevice::Stream {
    Stream(SoundFormat streamFormat, CaptureCallback onCapture, PlaybackCallback onPlayback)
        : format(streamFormat), capture(std::move(onCapture)), playback(std::move(onPlayback)) {}

    static int OnPeriod(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
        auto& stream = *static_cast<Stream*>(self);
        if (!stream.threadPrepared.exchange(true)) {
            SetThisThreadName("Sound");
            SetThisThreadPriority(ThreadPriority::TimeCritical);
        }
        const size_t samples = frames * static_cast<size_t>(stream.format.channelCount);
        if (input) stream.capture({static_cast<const int16_t*>(input), samples});
        if (output) stream.playback({static_cast<int16_t*>(output), samples});
        return paContinue;
    }

    const SoundFormat format;
    const CaptureCallback capture;
    const PlaybackCallback playback;
    PaStream* handle = nullptr;
    std::atomic<bool> threadPrepared = false;
    std::atomic<bool> running = false;
};

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() {
    close();
}

SoundStatus SoundDevice::openDuplex(std::string_view captureName, std::string_view playbackName, SoundFormat format,
                                    CaptureCallback capture, PlaybackCallback playback) {
    return open(captureName, playbackName, std::make_unique<Stream>(format, std::move(capture), std::move(playback)));
}

SoundStatus SoundDevice::openInput(std::string_view name, SoundFormat format, CaptureCallback capture) {
    return open(name, {}, std::make_unique<Stream>(format, std::move(capture), nullptr));
}

SoundStatus SoundDevice::openOutput(std::string_view name, SoundFormat format, PlaybackCallback playback) {
    return open({}, name, std::make_unique<Stream>(format, nullptr, std::move(playback)));
}

SoundStatus SoundDevice::open(std::string_view captureName, std::string_view playbackName,
                              std::unique_ptr<Stream> stream) {
    close();
    const SoundFormat format = stream->format;
    if (format.clockRate <= 0 || format.channelCount <= 0 || format.samplesPerFrame < format.channelCount) {
        return SoundStatus::BadFormat;
    }
    const int period = format.samplesPerFrame / format.channelCount;
    const int bufferedFrames = stream->capture && stream->playback ? kDuplexBufferedFrames : kOneWayBufferedFrames;
    const double latency = static_cast<double>(bufferedFrames * period) / format.clockRate;

    SoundStreamInfo info;
    std::optional<Endpoint> input, output;
    if (stream->capture) {
        const auto device = SoundApi::FindDevice(SoundDirection::Capture, captureName);
        if (!device) return SoundStatus::NoCaptureDevice;
        input.emplace(info.captureDevice = *device, format.channelCount, latency);
    }
    if (stream->playback) {
        const auto device = SoundApi::FindDevice(SoundDirection::Playback, playbackName);
        if (!device) return SoundStatus::NoPlaybackDevice;
        output.emplace(info.playbackDevice = *device, format.channelCount, latency);
    }

    const std::lock_guard lock(g_PortAudioMutex);
    if (const PaError error = InitializePortAudio()) return StatusOf(error);
    if (const PaError error = Pa_OpenStream(
            &stream->handle, input ? input->Parameters() : nullptr, output ? output->Parameters() : nullptr,
            format.clockRate, static_cast<unsigned long>(period), paClipOff, Stream::OnPeriod, stream.get())) {
        return StatusOf(error);
    }
    Pa_SetStreamFinishedCallback(stream->handle, [](void* self) { static_cast<Stream*>(self)->running = false; });
    info.captureLatency = Milliseconds(Pa_GetStreamInfo(stream->handle)->inputLatency);
    info.playbackLatency = Milliseconds(Pa_GetStreamInfo(stream->handle)->outputLatency);
    m_Info = std::move(info);
    m_Stream = std::move(stream);
    return SoundStatus::Ok;
}

SoundStatus SoundDevice::start() {
    if (!m_Stream) return StatusOf(paBadStreamPtr);
    if (isRunning()) return SoundStatus::Ok;
    stop();
    m_Stream->threadPrepared = false;
    m_Stream->running = true;
    const PaError error = Pa_StartStream(m_Stream->handle);
    if (error != paNoError) m_Stream->running = false;
    return StatusOf(error);
}

void SoundDevice::stop() {
    if (m_Stream && Pa_IsStreamStopped(m_Stream->handle) == 0) Pa_StopStream(m_Stream->handle);
}

void SoundDevice::close() {
    if (!m_Stream) return;
    stop();
    const std::lock_guard lock(g_PortAudioMutex);
    Pa_CloseStream(m_Stream->handle);
    m_Stream.reset();
}

bool SoundDevice::isRunning() const {
    return m_Stream && m_Stream->running;
}

}  // namespace ilumerio
