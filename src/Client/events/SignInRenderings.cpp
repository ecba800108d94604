#include "Client/common/Pictures.h"
#include "Client/common/SaveNotices.h"
#include "Client/events/Renderings.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

constexpr int kSipOk = 200;

/// Ends all that belongs to a session. False when the user was leaving, and the process ends instead.
bool ResetClient(const RenderContext& ui) {
    ui.windows.CloseContextMenu();
    if (ui.app.IsExitAfterSignOut()) {
        ui.queue.Queue(UiCommand("EXIT"));
        return false;
    }
    ui.windows.SetAutoAwayTimer(false);
    ui.windows.ShowToast("");
    ui.windows.CloseWindow("");
    ui.app.RestartEngine();
    ui.windows.SetLoginState(LoginState::SignedOut);
    return true;
}

void SendLastLogin(const RenderContext& ui) {
    ui.Send("MAIN", UiEvent("LASTLOGIN").Add("userid", ui.app.Engine().GetMasterConfig().GetUserId().UserId));
}

void ShowRegistered(const RenderContext& ui, int status, bool dialOut) {
    if (ui.windows.IsSigningOut()) return;
    xEngine& engine = ui.app.Engine();
    const UserPrefsBlock preferences = engine.GetUserDataConfig().GetPreferences();

    ui.Send("MAIN", UiEvent("REGISTERRESPONSE").Add("code", status).Add("status", ""));
    // One of the dial-out account, once signed in: the session goes on as it was.
    if (dialOut) return;
    if (const auto url = PictureUrlOf(engine.GetOwnSipId()))
        ui.Send("MAIN", UiEvent("SHOWCUSTOMPICTURE").Add("path", *url));
    ui.Send("MAIN",
            UiEvent("SYSTEMCONFIG").Add("DoubleClickAction", preferences.ClickOnContactAction == "0" ? "IM" : "Call"));
    ui.windows.SetAutoAwayTimer(true);
    ui.queue.Queue(UiCommand("UPDATEDEVICESETTINGS"));
    if (status == kSipOk) {
        ui.Send("MAIN", UiEvent("GETWEATHER").Add("icao", engine.GetUserDataConfig().GetWeather()));
        ui.Send("MAIN", UiEvent("DEBUGMODE").Add("mode", engine.GetMasterConfig().GetMISC().DebugMode));
    }
    ui.windows.SetLoginState(LoginState::SignedIn);
    SendLastLogin(ui);
}

void ShowFailure(const RenderContext& ui, const std::string& reason) {
    ui.windows.SendToWindow("MAIN", "ADROTATOR|");
    ui.app.Engine().DropVideoPath("");
    if (ResetClient(ui)) ui.Send("MAIN", UiEvent("SIGNINERROR").Add("reason", reason));
}

}  // namespace

void Render(const RenderContext& ui, const RegisterResponseMessage& event) {
    switch (event.Code) {
    case SignInResult::Registered:
        return ShowRegistered(ui, event.RegistrationCode, event.DialOut);
    case SignInResult::NoNetwork:
        return ShowFailure(ui, "nonetwork");
    case SignInResult::SipFailed:
        return ShowFailure(ui, "sipfailed:" + std::to_string(event.RegistrationCode));
    case SignInResult::TunnelFailed:
        return ShowFailure(ui, "tunnelfailed");
    case SignInResult::XcapFailed:
        return ShowFailure(ui, "xcapfailed");
    case SignInResult::MultipleLogin:
        ui.windows.SetMultipleLogin(true);
        return ShowFailure(ui, "multilogin");
    case SignInResult::BuddyCheck:
        return ui.Send("MAIN", UiEvent("BUDDYCHECK").Add("userid", ui.app.Engine().GetOwnSipId()));
    }
    ui.windows.SetLoginState(LoginState::Busy);
}

void Render(const RenderContext& ui, const PreloginResponseMessage& event) {
    if (event.Command == PreloginCommand::Failed) {
        ResetClient(ui);
    } else if (!ui.windows.IsSigningOut()) {
        ui.Send("MAIN", UiEvent("P2P_PRELOGIN_RESPONSE").Raw(event.Data));
        ui.windows.SetLoginState(LoginState::SignedIn);
    }
}

void Render(const RenderContext& ui, const FeatureEvent& event) {
    const std::string xml = event.ToXml();
    ui.windows.SendToWindow("MAIN", xml);
    ui.windows.SendToWindow("CALL", xml);
    ui.windows.SendToWindow("IM.", xml, Delivery::Prefix);
    ui.windows.SendToWindow("PREFS", xml);
}

void RenderSignedOut(const RenderContext& ui) {
    if (!ResetClient(ui)) return;
    if (ui.windows.IsMultipleLogin()) {
        ui.Send("MAIN", UiEvent("SIGNINERROR").Add("reason", "multilogin"));
    } else {
        ui.Send("MAIN", UiEvent("SIGNEDOUT"));
    }
    ui.windows.SetMultipleLogin(false);
    SendLastLogin(ui);
}

void Render(const RenderContext& ui, const SettingsNotSavedMessage& event) {
    ui.Send("MAIN", PreferencesNotSaved(event.DiskFull));
}

}  // namespace ilumerio
