#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Chats, SMS, the whiteboard, broadcasts, group chats and the window of offline messages.
class MessageCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    enum class Broadcast { Im, Sms };

    void AddGroupChatCommands(CommandTable& table);

    void StartChat(const std::string& sipId);
    void SendChatLine(const CommandData& data);
    void SendTyping(const CommandData& data);
    void ShowBroadcast(Broadcast kind, const CommandData& data);
    void StartGroupChat(const CommandData& data);
    void ShowOfflineMessages();
};

}  // namespace ilumerio
