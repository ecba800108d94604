#pragma once

#include <set>

#include "Client/commands/CommandFamily.h"
#include "Client/commands/desktop/PreferenceValues.h"
#include "devices/MediaDeviceManager.h"

namespace ilumerio {

enum class MediaDevice;

/// The window "PREFS": what it shows, what it saves, and its tests of speaker, microphone and camera.
class PreferenceCommands : public CommandFamily, private MicLevelListener {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;
    void OnSignOut() override { ReleaseDevices(); }

private:
    void AddTestCommands(CommandTable& table);

    void Show();
    void Save(const CommandData& data);
    void Close();

    /// Gives the configured devices the volumes that the user saved, and no others.
    void ApplyDeviceSettings();

    void StopMicrophoneTest();

    /// Tells the engine that a test has taken the device, or has given it back.
    void SetBusy(MediaDevice device, bool busy);

    /// Ends every test, and frees what they held. Unless the settings were saved, the volumes go back to what they
    /// were.
    void ReleaseDevices(bool saved = false);

    void OnMicLevel(int level) override;

    std::set<MediaDevice> m_Held;
    std::optional<MediaDeviceManager> m_Devices;  ///< While the window is open.
    ShownVolumes m_ShownVolumes;
};

}  // namespace ilumerio
