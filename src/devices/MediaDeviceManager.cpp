/*
 * Lists sound devices and cameras as XML for the settings screens, adjusts volumes and runs the
 * speaker, microphone and camera tests. EnumerateDevices fills the lists on which the XML and
 * SelectDevice work, and the selection in turn decides which device SetVolume and the microphone
 * test use. Volumes are noted before their first change, so that RestoreVolumes can put them back.
 */
#include "devices/MediaDeviceManager.h"

#include <algorithm>
#include <filesystem>

#include "devices/DeviceLevels.h"
#include "media/SoundPlayer.h"
#include "platform/sound/MixerControl.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlWriter.h"
#include "xVideo/VideoApi.h"
#include "xVideo/capture/CaptureDevices.h"

namespace ilumerio {
namespace {

constexpr char kNoDevice[] = "No Device Found";

struct PreviewFormat {
    int width, height, frameRate;
};
constexpr PreviewFormat kPreviewFormats[] = {{176, 144, 30}, {176, 144, 15}, {320, 240, 30}};
constexpr VideoEncoding kPreviewEncoding{VideoCodecType::H263Plus, 15, 128000, 60, 97};

// The callback fills each open Device element: plain text for sound devices, two child elements
// for cameras. The second result is the name to show as chosen, the first one found when none is
// configured.
template <typename WriteDevice>
DeviceListXml ListXml(const std::vector<std::string>& names, const std::string& configured, WriteDevice write) {
    XmlWriter xml;
    if (names.empty()) return {xml.Element("Device", kNoDevice).Xml(), kNoDevice};
    for (const std::string& name : names) {
        write(xml.Open("Device"), name);
        xml.Close();
    }
    return {xml.Xml(), configured.empty() ? names.front() : configured};
}

/// A name that has been through a screen's XML has lost its double spaces.
std::string Comparable(std::string_view name) {
    std::string text = ToUpper(name);
    ReplaceAll(text, "  ", " ");
    return text;
}

}  // namespace

MediaDeviceManager::MediaDeviceManager(MicLevelListener* levelListener, std::shared_ptr<SoundPlayer> soundPlayer)
    : m_LevelListener(levelListener), m_SoundPlayer(std::move(soundPlayer)) {}

MediaDeviceManager::~MediaDeviceManager() {
    // The player is shared and may outlive this object, and the test sound loops until it is
    // stopped.
    StopSpeakerTest();
}

void MediaDeviceManager::EnumerateDevices(bool withCameras) {
    m_Devices.clear();
    auto [capture, playback] = SoundApi::ListAllDevices();
    for (SoundDeviceInfo& device : playback)
        m_Devices.emplace(SoundDirection::Playback, std::move(device));
    for (SoundDeviceInfo& device : capture)
        m_Devices.emplace(SoundDirection::Capture, std::move(device));
    // Without cameras asked for, the names from an earlier call stay as they are.
    if (withCameras) m_CameraNames = ListVideoCaptureDevices();
}

DeviceListXml MediaDeviceManager::GetDevicesXml(const std::string& configured, SoundDirection kind) const {
    std::vector<std::string> names;
    for (const auto& [deviceKind, device] : m_Devices) {
        if (deviceKind == kind) names.push_back(device.name);
    }
    return ListXml(names, configured, [](XmlWriter& xml, const std::string& name) { xml.Text(name); });
}

DeviceListXml MediaDeviceManager::GetDevicesDetailXml(const std::string& configuredCamera) const {
    return ListXml(m_CameraNames, configuredCamera, [](XmlWriter& xml, const std::string& name) {
        // "Webcam {usb-1}" is shown as "Webcam", while the full name keeps the part in braces.
        xml.Element("FriendlyName", Trimmed(TextBefore(name, "{"), " ")).Element("FullName", name);
    });
}

void MediaDeviceManager::SelectDevice(std::string_view name) {
    if (name.empty()) m_Selected.clear();
    for (const auto& [kind, device] : m_Devices) {
        // An empty name takes the first device of each kind, as later ones find the kind filled.
        // With a name, the last match of a kind wins, and a kind without a match keeps its former
        // selection.
        const bool matches = name.empty() ? !m_Selected.contains(kind) : Comparable(device.name) == Comparable(name);
        if (matches) m_Selected[kind] = device;
    }
}

bool MediaDeviceManager::SetVolume(SoundDirection kind, int percent) {
    const auto selected = m_Selected.find(kind);
    if (selected == m_Selected.end()) return false;
    const MixerControl mixer(kind, selected->second.id);
    const auto volume = mixer.Volume();
    // A level that cannot be read could not be restored either, so it is left alone.
    if (!volume) return false;
    // A slider shows the level rounded, and sending it back must not move it.
    percent = std::clamp(percent, 0, 100);
    if (PercentOf(*volume) == percent) return true;
    // Only the first level is kept: after changes from 40 to 60 and then 80, restoring gives 40.
    // The key includes the device, so a new selection gets its own entry.
    m_FormerVolumes.try_emplace({kind, selected->second.id}, *volume);
    return mixer.SetVolume(percent * MixerControl::kMaxVolume / 100);
}

void MediaDeviceManager::RestoreVolumes() {
    // The exchange empties the record, so a second call does nothing and the next change notes the
    // level afresh.
    for (const auto& [device, volume] : std::exchange(m_FormerVolumes, {}))
        MixerControl(device.first, device.second).SetVolume(volume);
}

void MediaDeviceManager::StartSpeakerTest(const std::string& deviceName, const std::string& installFolder) {
    // A second start while the sound plays changes nothing, not even the output device.
    if (!m_SoundPlayer || (!m_TestSoundHandle.empty() && m_SoundPlayer->IsPlaying(m_TestSoundHandle))) return;
    m_SoundPlayer->SetOutputDevice(deviceName);
    m_SoundPlayer->Play(std::filesystem::path(installFolder) / "Tones/testsound.mp3", m_TestSoundHandle,
                        {.loop = true});
}

void MediaDeviceManager::StopSpeakerTest() {
    if (!m_TestSoundHandle.empty()) m_SoundPlayer->Stop(m_TestSoundHandle);
    m_TestSoundHandle.clear();
}

void MediaDeviceManager::StartMicrophoneTest() {
    const auto device = m_Selected.find(SoundDirection::Capture);
    // A running test keeps its device, even when another has been selected since. Without a
    // capture device selected nothing starts.
    if (!IsMicTestRunning() && device != m_Selected.end()) m_Meter.emplace(device->second.name, m_LevelListener);
}

bool MediaDeviceManager::StartCameraTest(WindowHandle window, const std::string& cameraName, const graph::Rect& rect) {
    // A running preview is kept, and the new window, camera and rectangle are ignored.
    if (m_Preview) return true;
    auto preview = std::make_unique<VideoApi>();
    const auto choose = [&](const PreviewFormat& format) {
        return preview->setCaptureFormat(format.width, format.height, format.frameRate, cameraName);
    };
    if (!preview->Initialize(true) || !preview->verifyVideoInputDevice() ||
        std::ranges::none_of(kPreviewFormats, choose)) {
        return false;
    }
    preview->setTXWindow(window);
    if (!preview->configureTXEncoder(kPreviewEncoding) || !preview->createTXChannel()) return false;
    preview->setTXWindowRect(rect);
    preview->setTXWindowForeground(true);
    if (!preview->PlayTX()) return false;
    // Stored only once it plays. Each earlier return destroys the local object and leaves the
    // member empty, so the test can be started again.
    m_Preview = std::move(preview);
    return true;
}

void MediaDeviceManager::StopCameraTest() {
    m_Preview.reset();
}

}  // namespace ilumerio
