/*
 * Joins the windows and the message handler to one engine and one command handler. A posted
 * command passes through the inbox to the command handler, the engine gets the message handler
 * through Init, and the questions that the windows ask are forwarded to the current engine. The
 * inbox, windows and message handler stay for the object's whole life, while the engine and
 * command handler are replaced together.
 */
#include "Client/app/ClientApp.h"

#include <QCoreApplication>
#include <iostream>

#include "Client/windows/panes/AppShareView.h"
#include "Client/windows/panes/VideoSurfaces.h"
#include "platform/system/Folders.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

ClientApp::ClientApp(ServiceConfig service, std::string webServiceUrl, Frontend& frontend, const WebAccess& web)
    : m_Service(std::move(service)),
      m_Web(web),
      m_Windows({m_Inbox, frontend, *this, web, std::move(webServiceUrl)}),
      m_Messages(m_Inbox, {*this, m_Windows, *this}) {
    // Both providers are set before the engine starts and cleared after it has gone, so its whole
    // life is covered.
    graph::SetSurfaceProvider(std::make_shared<VideoSurfaces>(m_Inbox));
    ViewerSurface::provider = std::bind_front(&AppShareView::Attach, std::ref(m_Inbox));
    StartEngine();
}

ClientApp::~ClientApp() {
    // The command handler was built on the engine, so it goes first.
    m_Commands.reset();
    m_Engine.reset();
    RecordingExporter::JoinAll();
    ViewerSurface::provider = nullptr;
    graph::SetSurfaceProvider(nullptr);
    CloseLog();
}

void ClientApp::StartEngine() {
    m_Engine = std::make_unique<xEngine>(GetInstallFolder(), m_Service);
    if (m_Engine->GetMasterConfig().GetMISC().DebugMode == "1") OpenLog(kApplicationName, m_Service.relayKey);
    m_Commands = std::make_unique<CommandHandler>(*m_Engine, m_Windows, *this, m_Web, m_Inbox);
    m_Engine->Init(&m_Messages);
}

void ClientApp::RestartEngine() {
    m_Commands.reset();
    m_Engine.reset();
    m_Windows.SetSigningOut(false);
    StartEngine();
}

std::string ClientApp::OpenMainWindow(const Login& login) {
    m_Commands->SetCommandLineLogin(login.userId, login.password);
    // A failure gets into the result only if OnScreenFailed is called for "MAIN" before OpenWindow
    // returns.
    m_Windows.OpenWindow("MAIN");
    return m_MainScreenFailure;
}

// The handler is looked up when the posted task runs, so a command that waits during a restart
// reaches the new one. An empty name or text drops the command silently.
void ClientApp::PostCommand(const std::string& name, const std::string& xml) {
    if (!name.empty() && !xml.empty())
        m_Inbox.Post([this, name, xml]() mutable { m_Commands->HandleCommand(name, std::move(xml)); });
}

void ClientApp::OnMainWindowClosed() {
    QCoreApplication::exit(EXIT_SUCCESS);
}

void ClientApp::OnScreenFailed(const std::string& windowName, const std::string& reason) {
    if (windowName == "MAIN") {
        m_MainScreenFailure = reason;
    } else {
        std::cerr << "The screen of the window " << windowName << " could not be loaded: " << reason << '\n';
    }
}

bool ClientApp::IsSessionActive(CloseGuard guard) {
    switch (guard) {
    case CloseGuard::Call:
        return m_Engine->IsSessionActive(SessionKind::Call);
    case CloseGuard::FileTransfer:
        return m_Engine->IsSessionActive(SessionKind::FileTransfer);
    case CloseGuard::DesktopShare:
        return m_Engine->IsSessionActive(SessionKind::DesktopShare);
    case CloseGuard::Video:
        return m_Engine->IsSessionActive(SessionKind::VideoConference);
    default:
        return false;
    }
}

void ClientApp::StopAllVoiceMessages() {
    m_Engine->StopAllVoiceMessages();
}

void ClientApp::PlayOnlineTone() {
    m_Engine->PlayOnlineTone();
}

std::optional<IdlePresence> ClientApp::GetIdlePresence() {
    const UserPrefsBlock preferences = m_Engine->GetUserDataConfig().GetPreferences();
    // Only the exact text "1" switches this on, and a timeout of "10" then means ten minutes.
    if (preferences.SetIdlePresence != "1" || m_Engine->AppearsOffline()) return std::nullopt;
    return IdlePresence{std::chrono::minutes(ToInt(preferences.SetIdlePresenceTimeout)),
                        preferences.SetIdlePresenceValue};
}

void ClientApp::ChangePresence(const std::string& presence) {
    m_Engine->ChangePresence(presence);
}

}  // namespace ilumerio
