/*
 * Runs the preferences window: it fills the window, tries out speaker, microphone and camera, and
 * saves or drops the choices. m_Devices exists from Show until ReleaseDevices, and the test
 * commands depend on it. m_Held records which devices the tests have marked busy in the engine, so
 * that ReleaseDevices can clear those marks. Saving releases the devices first, then stores the
 * settings, and at the end applies the stored volumes through a separate device manager.
 */
#include "Client/commands/desktop/PreferenceCommands.h"

#include "Client/commands/desktop/PreferenceValues.h"
#include "media/SoundPlayer.h"
#include "platform/system/Folders.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr char kWindow[] = "PREFS";
// The camera preview is 275 wide (505 - 230) and 220 high (370 - 150).
constexpr graph::Rect kPreviewArea{.left = 230, .top = 150, .right = 505, .bottom = 370};

}  // namespace

void PreferenceCommands::AddCommands(CommandTable& table) {
    table.Add("SHOWPREFERENCES", this, &PreferenceCommands::Show);
    table.Add("SAVEPREFERENCES", this, &PreferenceCommands::Save);
    table.Add("CANCELPREFERENCES", this, &PreferenceCommands::Close);
    // This releases the devices but leaves the window alone, while CANCELPREFERENCES does both.
    table.Add("CLOSEPREFERENCES", [this](const CommandData&) { ReleaseDevices(); });
    table.Add("UPDATEDEVICESETTINGS", this, &PreferenceCommands::ApplyDeviceSettings);
    AddTestCommands(table);
}

void PreferenceCommands::AddTestCommands(CommandTable& table) {
    // Wraps an action so that it runs only while m_Devices exists. The actions passed in use
    // m_Devices without checking, so one that is added to the table directly needs its own check.
    const auto addWhileOpen = [&](const char* name, CommandTable::Action action) {
        table.Add(name, [this, action = std::move(action)](const CommandData& data) {
            if (m_Devices) action(data);
        });
    };
    const auto setSpeaker = [this](const CommandData& data) {
        // The device is selected first, because the volume is then set on the selected one.
        m_Devices->SelectDevice(data["SelectedDevice"]);
        m_Devices->SetSpeakerVolume(data.Number("Volume"));
    };
    const auto setMicrophone = [this](const CommandData& data) {
        m_Devices->SelectDevice(data["SelectedDevice"]);
        m_Devices->SetMicVolume(data.Number("Volume"));
    };

    addWhileOpen("SPEAKERVOLUMECHANGE", setSpeaker);
    addWhileOpen("STARTSPEAKERTEST", [this, setSpeaker](const CommandData& data) {
        setSpeaker(data);
        m_Devices->StartSpeakerTest(data["SelectedDevice"], GetInstallFolder());
    });
    addWhileOpen("STOPSPEAKERTEST", [this](const CommandData&) { m_Devices->StopSpeakerTest(); });

    addWhileOpen("MICVOLUMECHANGE", setMicrophone);
    addWhileOpen("STARTMICROPHONETEST", [this, setMicrophone](const CommandData& data) {
        setMicrophone(data);
        m_Devices->StartMicrophoneTest();
        SetBusy(MediaDevice::Audio, true);
    });
    // Added without the wrapper, because the handler checks m_Devices itself and resets the level
    // display even when there are no devices.
    table.Add("STOPMICROPHONETEST", this, &PreferenceCommands::StopMicrophoneTest);

    addWhileOpen("STARTCAMERATEST", [this](const CommandData& data) {
        m_Devices->StartCameraTest(m_Windows.GetScreenHandle(kWindow), data["CSelectedDevice"], kPreviewArea);
        SetBusy(MediaDevice::Video, true);
    });
    addWhileOpen("STOPCAMERATEST", [this](const CommandData&) {
        m_Devices->StopCameraTest();
        SetBusy(MediaDevice::Video, false);
    });

    // A call has taken the devices, and the engine has cleared their marks itself.
    addWhileOpen("STOPTEST", [this](const CommandData&) {
        m_Devices->StopCameraTest();
        m_Devices->StopMicrophoneTest();
    });
}

void PreferenceCommands::Show() {
    // A window that was already open keeps its devices and contents. The second check below covers
    // a window that failed to open, for which no devices are created.
    const bool wasOpen = m_Windows.IsOpen(kWindow);
    m_Windows.OpenWindow(kWindow);
    if (wasOpen || !m_Windows.IsOpen(kWindow)) return;

    MicLevelListener* const listener = this;
    m_Devices.emplace(listener, m_Engine.GetSoundPlayer());
    m_Devices->EnumerateDevices(true);
    const MasterConfig& config = m_Engine.GetMasterConfig();
    // The volumes are remembered as shown, because Save passes them to DevicesOf together with the
    // submitted data.
    m_ShownVolumes = ShownVolumesOf(config.GetAV(), *m_Devices);
    Send(kWindow,
         LoadPreferencesEvent(config, m_Engine.GetUserDataConfig().GetPreferences(), *m_Devices, m_ShownVolumes));
}

void PreferenceCommands::Save(const CommandData& data) {
    // Passing true keeps the volumes set during the tests, where closing without saving restores
    // the earlier ones.
    ReleaseDevices(true);
    m_Windows.CloseWindow(kWindow);

    MasterConfig& config = m_Engine.GetMasterConfig();
    // This is a copy, so the new debug mode reaches the configuration only through SetMisc below.
    MasterConfigMiscSettings misc = config.GetMISC();
    misc.DebugMode = data["DebugMode"];
    SetLogging(misc.DebugMode != "0", kApplicationName, m_Engine.GetServiceConfig().relayKey);

    const UserPrefsBlock preferences = PreferencesOf(data);
    const bool savedPreferences = m_Engine.GetUserDataConfig().SavePreferences(preferences);
    config.SetQos(QosOf(data));
    config.SetDevices(DevicesOf(data, config.GetAV(), m_ShownVolumes));
    config.SetMisc(misc);
    // The preferences were saved above and Save stands on the left, so both are attempted even if
    // one fails. The user is told if either did.
    SayIfNotSaved(config.Save() && savedPreferences);

    m_Engine.RefreshVideo();
    // Off and on again restarts the timer now that the new preferences are stored.
    m_Windows.SetAutoAwayTimer(false);
    m_Windows.SetAutoAwayTimer(true);
    Send("MAIN",
         UiEvent("SYSTEMCONFIG").Add("DoubleClickAction", preferences.ClickOnContactAction == "0" ? "IM" : "Call"));
    // This reads the audio settings back from the configuration, so it has to come after
    // SetDevices.
    ApplyDeviceSettings();
}

void PreferenceCommands::Close() {
    ReleaseDevices();
    m_Windows.CloseWindow(kWindow);
}

void PreferenceCommands::ApplyDeviceSettings() {
    const MasterConfigAvSettings av = m_Engine.GetMasterConfig().GetAV();
    // A temporary manager is used because m_Devices may not exist: Save has just released it, and
    // the command can also arrive on its own. It needs no listener or player, since nothing is
    // tested.
    MediaDeviceManager devices(nullptr, nullptr);
    devices.EnumerateDevices(false);
    // An empty volume means that none is stored, and the device keeps its own. A stored "0" is not
    // empty and does set the volume to 0.
    if (!av.MicVolume.empty()) {
        devices.SelectDevice(av.Mic);
        devices.SetMicVolume(ToInt(av.MicVolume));
    }
    if (!av.SpeakerVolume.empty()) {
        devices.SelectDevice(av.Speaker);
        devices.SetSpeakerVolume(ToInt(av.SpeakerVolume));
    }
}

void PreferenceCommands::StopMicrophoneTest() {
    if (m_Devices) {
        m_Devices->StopMicrophoneTest();
        SetBusy(MediaDevice::Audio, false);
    }
    OnMicLevel(0);
}

void PreferenceCommands::SetBusy(MediaDevice device, bool busy) {
    if (busy) {
        m_Held.insert(device);
    } else {
        m_Held.erase(device);
    }
    m_Engine.SetMediaBusy(device, busy, true);
}

void PreferenceCommands::ReleaseDevices(bool saved) {
    // The volumes can be restored only while the manager still exists, so this comes before the
    // reset.
    if (m_Devices && !saved) m_Devices->RestoreVolumes();
    m_Devices.reset();

    // A speaker test leaves the player on the device that it tried.
    if (const auto player = m_Engine.GetSoundPlayer())
        player->SetOutputDevice(m_Engine.GetMasterConfig().GetAV().Speaker);
    if (m_Held.empty()) return;
    // The set is emptied before the loop, so m_Held is already clear while the engine is being
    // called. With audio and video both held, the engine gets two SetMediaBusy calls and then a
    // single UpdateAllowFeature.
    for (const MediaDevice device : std::exchange(m_Held, {}))
        m_Engine.SetMediaBusy(device, false, false);
    m_Engine.UpdateAllowFeature();
}

void PreferenceCommands::OnMicLevel(int level) {
    Send(kWindow, UiEvent("CHANGEMICLEVEL").Add("Level", level));
}

}  // namespace ilumerio
