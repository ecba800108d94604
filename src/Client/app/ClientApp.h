#pragma once

#include <memory>
#include <string>

#include "Client/commands/CommandHandler.h"
#include "Client/events/MessageHandler.h"
#include "Client/windows/WindowListener.h"
#include "settings/ServiceConfig.h"

namespace ilumerio {

/// Joins the windows to the engine, and gives every session a new engine and command handler.
/// It lives on the UI thread, and ends that thread's event loop when the window "MAIN" is closed.
class ClientApp final : public WindowListener, private EngineOwner {
public:
    /// The front end and the web access outlive it.
    ClientApp(ServiceConfig service, std::string webServiceUrl, Frontend& frontend, const WebAccess& web);
    ~ClientApp() override;

    /// Gives the reason when the main screen cannot be loaded, and otherwise an empty text.
    std::string OpenMainWindow(const Login& login);

    WindowManager& GetWindowManager() { return m_Windows; }
    UiSink& GetUiSink() { return m_Messages; }
    xEngine& Engine() override { return *m_Engine; }

    void PostCommand(const std::string& name, const std::string& xml) override;

private:
    void StartEngine();
    void RestartEngine() override;
    bool IsExitAfterSignOut() const override { return m_Commands->IsExitAfterSignOut(); }

    void OnMainWindowClosed() override;
    void OnScreenFailed(const std::string& windowName, const std::string& reason) override;
    bool IsSessionActive(CloseGuard guard) override;
    void StopAllVoiceMessages() override;
    void PlayOnlineTone() override;
    std::optional<IdlePresence> GetIdlePresence() override;
    void ChangePresence(const std::string& presence) override;

    const ServiceConfig m_Service;
    const WebAccess& m_Web;
    std::string m_MainScreenFailure;
    UiInbox m_Inbox;
    WindowManager m_Windows;
    MessageHandler m_Messages;
    std::unique_ptr<xEngine> m_Engine;
    std::unique_ptr<CommandHandler> m_Commands;
};

}  // namespace ilumerio
