#include "Client/commands/recordings/PlayerCommands.h"

#include "media/VideoPlayerManager.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

/// The name of both the window and the player's channel.
constexpr char kTelevision[] = "IPTV";
constexpr ViewArea kTelevisionArea{.Top = 200, .Left = 280, .Height = 312, .Width = 430};

}  // namespace

void PlayerCommands::AddCommands(CommandTable& table) {
    const auto setRingTone = [this](const CommandData& data) {
        SayIfNotSaved(m_Engine.GetUserDataConfig().SetRingTone(data["sipid"], data["ringtonepath"]));
    };
    table.Add("GETRINGTONEFILE", AskForFile("MAIN", {FileDialogKind::Audio}));
    table.Add("GETRINGTONEFILE_X", [this](const CommandData& data) {
        Send("MAIN", UiEvent("GETRINGTONEFILE_RESPONSE").Add("file", data.DialogResult()));
    });
    table.Add("SETRINGTONE", setRingTone, {"sipid"});
    table.AddWithKey("GETRINGTONE", "sipid", [this](auto& sipId) { ShowRingTone(sipId); });
    table.Add("SETRINGBACKTONE", this, &PlayerCommands::EnableRingBackTone);

    table.Add("SHOWIPTV", [this](const CommandData& data) {
        OpenAndSend(kTelevision, UiEvent("LOADIPTVPARAMS").Add("sipid", data["sipid"]));
    });
    table.AddWithKey("PLAYIPTV", "url", [this](auto& url) { PlayTelevision(url); });
    table.Add("STOPIPTV", [this](const CommandData&) { m_Engine.StopMediaStream(kTelevision); });

    table.Add("SHOWINTERNETRADIO", [this](const CommandData& data) {
        OpenAndSend("IRADIO", UiEvent("LOADINTERNETRADIOPARAMS").Add("sipid", data["sipid"]));
    });
    table.AddWithKey("PLAYINTERNETRADIO", "url", [this](auto& url) { m_Engine.PlayInternetRadio(url); });
    table.Add("STOPINTERNETRADIO", &m_Engine, &xEngine::StopInternetRadio);
}

void PlayerCommands::ShowRingTone(const std::string& sipId) {
    const std::string path = m_Engine.GetUserDataConfig().GetRingTone(sipId);
    Send("MAIN", UiEvent("RINGTONE")
                     .Add("sipid", sipId)
                     .Add("ringtonepath", path)
                     .Add("status", path.empty() ? "default" : "enabled"));
}

void PlayerCommands::EnableRingBackTone() {
    UserDataConfig& userData = m_Engine.GetUserDataConfig();
    UserPrefsBlock preferences = userData.GetPreferences();
    preferences.FunTone = "1";
    const bool savedPreferences = userData.SavePreferences(std::move(preferences));
    SayIfNotSaved(userData.SaveRingTones() && savedPreferences);
}

void PlayerCommands::PlayTelevision(const std::string& url) {
    m_Engine.PlayMediaStream(kTelevision, url, {m_Windows.GetScreenHandle(kTelevision), kTelevisionArea}, true);
}

}  // namespace ilumerio
