#pragma once

#include <memory>

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Fetches an installer and the signature beside it, and starts it when the publisher's key vouches for it.
class UpgradeCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    class Download;

    void Start(const CommandData& data);

    /// Does nothing until both files of the current upgrade are here. No command can name another file.
    void Install();
    void Fail();

    /// Ends the downloads and deletes their files.
    void Cancel();
    void ShowProgress(double percent) const;

    std::shared_ptr<Download> m_Installer;
    std::shared_ptr<Download> m_Signature;
    LoginState m_StateBefore = LoginState::SignedOut;
};

}  // namespace ilumerio
