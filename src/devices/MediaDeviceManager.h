#pragma once

#include <map>

#include "devices/MicLevelMeter.h"
#include "model/VideoWindowLayout.h"
#include "platform/graph/Geometry.h"

namespace ilumerio {

class SoundPlayer;
class VideoApi;

/// Devices as a screen lists them.
struct DeviceListXml {
    std::string xml;      ///< "Device" elements, escaped; one that says "No Device Found" when there is none.
    std::string current;  ///< Plain text: the configured name, else the first.
};

/// Serves the device pages of the settings: lists, volumes and the three tests. It never touches a call's audio.
/// For one thread at a time. Destroying it stops the tests, and leaves the volumes as they were set.
class MediaDeviceManager {
public:
    /// Either may be null. The listener must outlive the manager.
    MediaDeviceManager(MicLevelListener* levelListener, std::shared_ptr<SoundPlayer> soundPlayer);
    ~MediaDeviceManager();

    /// Reads the lists anew; the other operations use what it found.
    void EnumerateDevices(bool withCameras);

    DeviceListXml GetDevicesXml(const std::string& configured, SoundDirection kind) const;
    DeviceListXml GetDevicesDetailXml(const std::string& configuredCamera) const;

    /// Selects the microphone and the speaker that have this name, in any letter case; an empty one selects the
    /// defaults.
    void SelectDevice(std::string_view name);

    // The system's volume of the selected device; false without one. A volume that it has already is not set again.
    bool SetSpeakerVolume(int percent) { return SetVolume(SoundDirection::Playback, percent); }
    bool SetMicVolume(int percent) { return SetVolume(SoundDirection::Capture, percent); }

    /// Gives every device whose volume this has changed the volume it had before.
    void RestoreVolumes();

    void StartSpeakerTest(const std::string& deviceName, const std::string& installFolder);
    void StopSpeakerTest();

    /// On the selected microphone.
    void StartMicrophoneTest();
    void StopMicrophoneTest() { m_Meter.reset(); }
    bool IsMicTestRunning() const { return m_Meter && m_Meter->IsRunning(); }

    /// Shows the camera in a rectangle of the window. True also when a preview runs already.
    bool StartCameraTest(WindowHandle window, const std::string& cameraName, const graph::Rect& rect);
    void StopCameraTest();

private:
    bool SetVolume(SoundDirection kind, int percent);

    MicLevelListener* const m_LevelListener;
    const std::shared_ptr<SoundPlayer> m_SoundPlayer;

    std::multimap<SoundDirection, SoundDeviceInfo> m_Devices;
    std::map<SoundDirection, SoundDeviceInfo> m_Selected;
    std::map<std::pair<SoundDirection, std::string>, int> m_FormerVolumes;  ///< By the device's id.
    std::vector<std::string> m_CameraNames;

    std::string m_TestSoundHandle;
    std::optional<MicLevelMeter> m_Meter;
    std::unique_ptr<VideoApi> m_Preview;
};

}  // namespace ilumerio
