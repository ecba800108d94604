#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Carries out the screens' commands. There is one for each engine, which outlives it. UI thread only.
class CommandHandler {
public:
    CommandHandler(xEngine& engine, WindowManager& windows, CommandQueue& queue, const WebAccess& web, UiInbox& inbox);
    ~CommandHandler();

    /// A command that is malformed, unknown or incomplete is logged and changes nothing.
    void HandleCommand(const std::string& name, std::string xml);

    /// For an automatic sign-in once the main screen is ready. It takes both.
    void SetCommandLineLogin(const std::string& userId, const std::string& password);

    bool IsExitAfterSignOut() const { return m_Context.exitAfterSignOut; }

private:
    template <typename Family>
    void AddFamily() {
        m_Families.emplace_back(std::make_unique<Family>(m_Context))->AddCommands(m_Table);
    }

    CommandContext m_Context;
    CommandTable m_Table;
    std::vector<std::unique_ptr<CommandFamily>> m_Families;
};

}  // namespace ilumerio
