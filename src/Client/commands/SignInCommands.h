#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// The life of a session: the main screen's greeting, signing in and out, leaving, and what a second start hands over.
class SignInCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void MainReady(const CommandData& data);
    void SetAuthParams(const CommandData& data);
    void Register(const CommandData& data);
    void Prelogin(const CommandData& data);
    void SignIn(const std::string& login, const CommandData& data);
    void DisableAutoLogin();
    void SignOut();
    void SignOutAndExit();
    void Exit();
    void RunCommandLine(const CommandData& data);
};

}  // namespace ilumerio
