#include "Client/commands/SignInCommands.h"

#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr char kVersion[] = "3.0.0";
constexpr char kReflectorPort[] = "4000";

}  // namespace

void SignInCommands::AddCommands(CommandTable& table) {
    table.Add("MAINREADY", this, &SignInCommands::MainReady);
    table.Add("AUTHPARAMS", this, &SignInCommands::SetAuthParams);
    table.Add("REGISTER", this, &SignInCommands::Register, {"uid"});
    table.Add("P2P_PRELOGIN", this, &SignInCommands::Prelogin, {"loginid"});
    table.Add("DISABLEAUTOLOGIN", this, &SignInCommands::DisableAutoLogin);
    table.Add("SIGNOUT", this, &SignInCommands::SignOut);
    table.Add("P2P_LOGOUT", this, &SignInCommands::SignOut);
    table.Add("EXIT2", this, &SignInCommands::SignOutAndExit);
    table.Add("EXIT", this, &SignInCommands::Exit);
    table.Add("CMDLINE_COMMAND", this, &SignInCommands::RunCommandLine, {"cmd"});
    table.Add("WEBSERVERURLPREFIX", [this](const CommandData& data) { m_Context.webServerUrlPrefix = data["url"]; });
    table.Add("FEATUREBITPATTERN", [this](const CommandData& data) { m_Engine.SetFeatureBits(data["f"]); }, {"f"});
    for (const char* step : {"P2PSTART", "P2PFAILED", "P2P_TERMINATEEXISTINGSESSION"})
        table.Add(step, [this](const CommandData& data) { m_Engine.PostP2PActivity(data.Name(), data.All()); });
}

void SignInCommands::MainReady(const CommandData& data) {
    m_Windows.SendToWindow("MAIN", UiEvent("PLATFORM").Add("platform", "windows").Xml());
    m_Windows.SendToWindow("MAIN", UiEvent("CURRENTVERSION").Add("version", kVersion).Xml());
    m_Windows.SendToWindow("MAIN", UiEvent("P2PMODE").Xml());

    const MasterConfig& config = m_Engine.GetMasterConfig();
    if (const UserKeys::Storage keys = config.KeyStorage(); keys == UserKeys::Storage::NotWritten) {
        m_Windows.SendToWindow("MAIN", UiEvent("KEYSNOTSAVED").Xml());
    } else if (keys == UserKeys::Storage::NoRoom) {
        m_Windows.SendToWindow("MAIN", UiEvent("KEYSNOTSAVED").Add("reason", "diskfull").Xml());
    }
    const std::optional<Login> given = std::exchange(m_Context.commandLineLogin, {});
    const Login login = given.value_or(Login{config.GetUserId().UserId, config.GetUserId().Password});
    m_Windows.SendToWindow("MAIN", UiEvent("LASTLOGIN").Add("userid", login.userId).Xml());
    if (given || (config.IsAutoLogin() && data.Number("attempts") == 0)) {
        m_Windows.SendToWindow("MAIN", UiEvent("AUTOLOGINNOW")
                                           .Add("uid", login.userId)
                                           .Add("pwd", login.password)
                                           .Add("version", kVersion)
                                           .AddFlag("remember", !given)
                                           .Xml());
    }
}

void SignInCommands::SetAuthParams(const CommandData& data) {
    MasterConfig& config = m_Engine.GetMasterConfig();
    MasterConfigSipSettings sip = config.GetSip();
    sip.Domain = data["Domain"];
    sip.ProxyAddress = data["ProxyAddress"];
    sip.ProxyPort = data["ProxyPort"];
    sip.OutboundAddress = data["OutBoundAddress"];
    sip.OutboundPort = data["OutBoundPort"];
    sip.Voicemail = data["Voicemail"];
    sip.ConnectionType = data.Flag("TLS") ? "2" : "0";
    if (!data["ExpirationHeader"].empty()) sip.Expiry = data["ExpirationHeader"];
    config.SetWriteSip(false);
    config.SetAuthParams(std::move(sip));
}

void SignInCommands::Register(const CommandData& data) {
    SignIn(data["uid"], data);
    m_Windows.SendToWindow("MAIN", m_Engine.QueryAllowFeature().ToXml());
}

void SignInCommands::Prelogin(const CommandData& data) {
    MasterConfig& config = m_Engine.GetMasterConfig();
    MasterConfigSipSettings sip = config.GetSip();
    sip.Domain = m_Engine.GetServiceConfig().sipDomain;
    sip.ProxyAddress = data["Reflector"];
    sip.ProxyPort = kReflectorPort;
    sip.OutboundAddress = sip.OutboundPort = sip.Voicemail = "";
    sip.UserName = data["loginid"];
    sip.Password = data["pwd"];

    MasterConfigP2pSettings p2p = config.GetP2P();
    p2p.Stun = p2p.Link = data["Reflector"];
    p2p.TunnelIp = data["TunnelIP"];
    p2p.TunnelPort = data.Number("TunnelPort");

    config.SetWriteSip(false);
    config.SetAuthParams(std::move(sip));
    config.SetP2PParams(p2p);
    SignIn(data["loginid"], data);
}

void SignInCommands::SignIn(const std::string& login, const CommandData& data) {
    m_Windows.SetLoginState(LoginState::Busy);
    m_Windows.SetMultipleLogin(false);
    SayIfNotSaved(m_Engine.SignIn(login, data["pwd"], data.Flag("AutoLogin")));
}

void SignInCommands::DisableAutoLogin() {
    MasterConfig& config = m_Engine.GetMasterConfig();
    config.SetAutoLogin(false);
    config.SetWriteSip(false);
    SayIfNotSaved(config.Save());
}

void SignInCommands::SignOut() {
    m_Windows.SetSigningOut(true);
    m_Windows.SetLoginState(LoginState::Busy);
    m_Windows.CloseContextMenu();
    m_Windows.ShowToast("");
    m_Windows.SendToWindow("MAIN", "ADROTATOR|");
    m_Windows.SetAutoAwayTimer(false);
    m_Context.announceSignOut();
    m_Engine.DropVideoPath("");
    m_Windows.RemoveDisplayInfo("");
    m_Windows.CloseWindow("");
    m_Engine.SignOut();
}

void SignInCommands::SignOutAndExit() {
    m_Context.exitAfterSignOut = true;
    SignOut();
}

void SignInCommands::Exit() {
    m_Windows.SetLoginState(LoginState::Busy);
    m_Windows.CloseWindow("MAIN");
}

void SignInCommands::RunCommandLine(const CommandData& data) {
    if (data["cmd"] == "quit=quit") return m_Windows.SendToWindow("MAIN", UiEvent("TRAYEXIT2").Xml());

    const auto [option, argument] = SplitAtFirst(data["cmd"], "=");
    if (m_Windows.GetLoginState() != LoginState::SignedIn || argument.empty()) return;
    if (option == "smsto") {
        m_Windows.SendToWindow("MAIN", UiEvent("OPENSMS").Add("sipid", argument).Xml());
    } else if (option == "callto" && m_Engine.QueryAllowFeature().CallBasic == FeatureState::On) {
        m_Context.queue.Queue(UiCommand("PLACECALL").Add("sipid", argument).AddFlag("video", false));
    }
}

}  // namespace ilumerio
