#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Calls with one peer. The replies are only what is known at once; the engine reports how a call goes on.
class CallCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void AddControlCommands(CommandTable& table);
    void AddVideoCommands(CommandTable& table);

    void Place(const CommandData& data);
    void Redial(const CommandData& data);

    /// Calls a buddy, or else a telephone number. A failure is told to `replyWindow`.
    bool Dial(const std::string& target, std::string& callId, const std::string& replyWindow);
    void StartVideo(const std::string& sipId);
    void Accept(const CommandData& data);
    void SetMicVolume(const CommandData& data);
    void Transfer(const CommandData& data);
    void TransferAttended(const CommandData& data);

    std::string m_RedialTarget;
};

}  // namespace ilumerio
