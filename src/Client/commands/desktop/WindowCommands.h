#pragma once

#include "Client/commands/CommandFamily.h"
#include "Client/screens/FileOpeners.h"

namespace ilumerio {

/// What the screens need of the desktop: toasts, menus, raising and hiding windows, opening files.
class WindowCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void SetSkin(const std::string& skin);
    void ShowContextMenu(const CommandData& data);
    void ShowAdvertisement(const CommandData& data);
    void OpenFile(const std::string& path);

    FileOpeners m_Openers;
};

}  // namespace ilumerio
