#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Keeps the engine's buddies in step with the main screen's list. Also the user's presence and the display names.
class ContactCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void AddListCommands(CommandTable& table);
    void AddRequestCommands(CommandTable& table);
    void AddPeerCommands(CommandTable& table);

    void SetSipContacts(const CommandData& data);
    void SetPeerContacts(const CommandData& data);
    void CheckBuddies(const CommandData& data);

    /// Shows the cached pictures, and has the screen fetch the current ones.
    void RefreshPictures(const std::vector<std::string>& sipIds);

    void Accept(const std::string& sipId);
    void Block(const std::string& sipId);
    void Delete(const std::string& sipId);
    void ShowStateInChat(const std::string& sipId, std::string_view state);

    void ChangePresence(const CommandData& data);
    void SetDisplayNames(const std::string& info);
};

}  // namespace ilumerio
