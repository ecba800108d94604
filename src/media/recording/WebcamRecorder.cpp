#include "media/recording/WebcamRecorder.h"

#include <algorithm>
#include <utility>

#include "platform/graph/Camera.h"
#include "platform/graph/VideoSink.h"
#include "xVideo/capture/CaptureDevices.h"

namespace ilumerio {
namespace {

constexpr SoundFormat kSound{.clockRate = 16000, .channelCount = 1, .samplesPerFrame = 320};

graph::FilmEncoding EncodingOf(const CameraRecording& recording) {
    constexpr struct {
        int pictureRate, bitRate;
    } kProfiles[] = {{30, 700'000}, {15, 220'000}, {30, 350'000}, {15, 100'000}};
    const auto& profile =
        kProfiles[recording.profile >= 0 && recording.profile < std::ssize(kProfiles) ? recording.profile : 1];
    return {.container = recording.container == CameraRecording::Container::Asf ? "asf" : "avi",
            .size = {320, 240},
            .pictureRate = profile.pictureRate,
            .secondsPerKeyFrame = 4,
            .videoBitRate = profile.bitRate,
            .audioBitRate = 32'000};
}

bool OpenCamera(graph::Camera& camera, const std::string& setting, const graph::Format& wanted) {
    if (const auto device = FindCaptureDevice(setting); device && camera.Open(device->id, wanted)) return true;
    return std::ranges::any_of(ListDevices(),
                               [&](const CaptureDevice& device) { return camera.Open(device.id, wanted); });
}

/// The configured microphone, else the first that opens, which is the default one while it works.
bool OpenMicrophone(SoundDevice& microphone, const std::string& setting, const SoundDevice::CaptureCallback& keep) {
    std::vector<std::string> names;
    for (const SoundDeviceInfo& device : SoundApi::ListDevices(SoundDirection::Capture)) {
        names.insert(device.name == setting ? names.begin() : names.end(), device.name);
    }
    return std::ranges::any_of(
        names, [&](const std::string& name) { return microphone.openInput(name, kSound, keep) == SoundStatus::Ok; });
}

}  // namespace

class WebcamRecorder::FileWriter final : public graph::Filter {
public:
    explicit FileWriter(WebcamRecorder& recorder) : m_Recorder(recorder) {}

    std::optional<graph::Format> Connect(const graph::Format& input) override { return input; }

    void Receive(const graph::Sample& picture) override {
        m_Recorder.WriteCapturedSound();
        m_Recorder.m_File.WriteVideo(picture);
    }

private:
    WebcamRecorder& m_Recorder;
};

std::unique_ptr<CameraRecorder> WebcamRecorder::Create() {
    static std::atomic<bool> exists = false;
    return exists.exchange(true) ? nullptr : std::make_unique<WebcamRecorder>(exists);
}

WebcamRecorder::~WebcamRecorder() {
    Stop();
    m_Exists = false;
}

bool WebcamRecorder::Start(const CameraRecording& recording) {
    const graph::FilmEncoding encoding = EncodingOf(recording);
    const auto keep = [this](std::span<const int16_t> frame) {
        m_Captured.Update([&](auto& samples) { samples.insert(samples.end(), frame.begin(), frame.end()); });
    };
    auto& camera = m_Graph.Add<graph::Camera>();
    if (recording.path.empty() ||
        !OpenCamera(camera, recording.camera, {graph::Subtype::I420, encoding.size, encoding.pictureRate}) ||
        !OpenMicrophone(m_Microphone, recording.microphone, keep)) {
        return false;
    }

    auto& preview = m_Graph.Add<graph::VideoSink>();
    const VideoPane& pane = recording.preview;
    preview.SetOwner(pane.Parent);
    preview.SetRect({pane.Left, pane.Top, pane.Right, pane.Bottom});
    return m_Graph.Connect(camera, preview) && m_Graph.Connect(camera, m_Graph.Add<FileWriter>(*this)) &&
           m_File.Open(recording.path, encoding, camera.OutputFormat(),
                       {graph::Subtype::Pcm, {}, kSound.clockRate, kSound.channelCount});
}

bool WebcamRecorder::Run() {
    return m_Microphone.start() == SoundStatus::Ok && m_Graph.Run();
}

bool WebcamRecorder::Stop() {
    m_Graph.Stop();
    m_Microphone.close();
    WriteCapturedSound();
    return m_File.Finish();
}

void WebcamRecorder::WriteCapturedSound() {
    m_File.WriteAudio(m_Captured.Update([](auto& samples) { return std::exchange(samples, {}); }));
}

}  // namespace ilumerio
