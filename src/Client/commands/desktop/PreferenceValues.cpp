#include "Client/commands/desktop/PreferenceValues.h"

#include "devices/DeviceLevels.h"
#include "devices/MediaDeviceManager.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr char kStartChat[] = "Start Chat";
constexpr char kPlayOnlineTone[] = "Play a Sound";
constexpr char kPlayFunTone[] = "Play";
constexpr char kHeadset[] = "1";
constexpr char kNoHeadset[] = "2";

const char* Bit(bool set) {
    return set ? "1" : "0";
}

void AddGeneral(Envelope& event, const UserPrefsBlock& preferences, const std::string& debugMode) {
    event.Open("GENERAL")
        .Add("CTOptions", preferences.ClickOnContactAction == "0" ? kStartChat : "Make a Call")
        .AddFlag("SoundOnIM", preferences.PlaySoundWhenContactSendsMessage != "0")
        .Add("CTOnline", preferences.AlertWhenContactComesOnline == "0" ? kPlayOnlineTone : "Do not do anything")
        .AddFlag("SetMyPresence", preferences.SetIdlePresence != "0")
        .Add("SetMyPresenceTo", preferences.SetIdlePresenceValue)
        .Add("IfIdleFor", preferences.SetIdlePresenceTimeout + " minutes")
        .Add("FunTone", preferences.FunTone == "1" ? kPlayFunTone : "Do not play")
        .Add("DebugMode", debugMode)
        .Add("Sweeping", preferences.Sweeping)
        .Close();
}

void AddDevices(Envelope& event, const MasterConfigAvSettings& av, const MediaDeviceManager& devices,
                const ShownVolumes& volumes) {
    const DeviceListXml speakers = devices.GetDevicesXml(av.Speaker, SoundDirection::Playback);
    event.Open("SPEAKER").Raw(speakers.xml).Add("SSelectedDevice", speakers.current);
    event.Add("SVolume", volumes.speaker).Close();

    const DeviceListXml microphones = devices.GetDevicesXml(av.Mic, SoundDirection::Capture);
    event.Open("MICROPHONE").Raw(microphones.xml).Add("MSelectedDevice", microphones.current);
    event.AddFlag("Headset", ToInt(av.MicAttribute) == ToInt(kHeadset)).Add("MVolume", volumes.microphone).Close();

    const DeviceListXml cameras = devices.GetDevicesDetailXml(av.VideoCamera);
    event.Open("CAMERA").Raw(cameras.xml).Add("CSelectedDevice", cameras.current).Close();
}

}  // namespace

ShownVolumes ShownVolumesOf(const MasterConfigAvSettings& av, const MediaDeviceManager& devices) {
    const auto shown = [&](const std::string& saved, SoundDirection kind, const std::string& name,
                           const char* fallback) {
        return ShownVolume(saved, kind, devices.GetDevicesXml(name, kind).current, fallback);
    };
    return {shown(av.SpeakerVolume, SoundDirection::Playback, av.Speaker, kShownSpeakerVolume),
            shown(av.MicVolume, SoundDirection::Capture, av.Mic, kShownMicVolume)};
}

UiEvent LoadPreferencesEvent(const MasterConfig& config, const UserPrefsBlock& preferences,
                             const MediaDeviceManager& devices, const ShownVolumes& volumes) {
    UiEvent event("LOADPREFERENCES");
    event.Open("PREFERENCES");
    AddGeneral(event, preferences, config.GetMISC().DebugMode);
    AddDevices(event, config.GetAV(), devices, volumes);
    const MasterConfigQosSettings qos = config.GetQos();
    event.Open("QOS").Add("FT", qos.FT).Add("SH", qos.SH).Add("AS", qos.AS).Add("VS", qos.VS);
    event.Add("AC", qos.AC).Add("VC", qos.VC).Add("status", "");
    return event;
}

UserPrefsBlock PreferencesOf(const CommandData& data) {
    std::string idleMinutes = data["IfIdleFor"];
    ReplaceAll(idleMinutes, "minutes", "");
    Trim(idleMinutes);
    return {.ClickOnContactAction = Bit(data["CTOptions"] != kStartChat),
            .PlaySoundWhenContactSendsMessage = Bit(data.Flag("SoundOnIM")),
            .AlertWhenContactComesOnline = Bit(data["CTOnline"] != kPlayOnlineTone),
            .SetIdlePresence = Bit(data["SetMyPresence"] != "false"),
            .SetIdlePresenceValue = data["SetMyPresenceTo"],
            .SetIdlePresenceTimeout = idleMinutes,
            .FunTone = Bit(data["FunTone"] == kPlayFunTone),
            .Sweeping = data["Sweeping"]};
}

MasterConfigAvSettings DevicesOf(const CommandData& data, const MasterConfigAvSettings& saved,
                                 const ShownVolumes& shown) {
    const auto chosen = [&](const char* key, const std::string& before, const std::string& shownVolume) {
        return before.empty() && data[key] == shownVolume ? std::string() : data[key];
    };
    return {.Speaker = data["SSelectedDevice"],
            .SpeakerVolume = chosen("SVolume", saved.SpeakerVolume, shown.speaker),
            .Mic = data["MSelectedDevice"],
            .MicVolume = chosen("MVolume", saved.MicVolume, shown.microphone),
            .MicAttribute = data.Flag("Headset") ? kHeadset : kNoHeadset,
            .VideoCamera = data["CSelectedDevice"]};
}

MasterConfigQosSettings QosOf(const CommandData& data) {
    const auto value = [&data](const char* key) {
        return static_cast<int16_t>(data[key].empty() ? -1 : data.Number(key));
    };
    return {value("QSG"), value("QFT"), value("QSH"), value("QAS"), value("QVS"), value("QAC"), value("QVC")};
}

}  // namespace ilumerio
