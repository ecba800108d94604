#pragma once

#include "Client/commands/sharing/SessionCommands.h"

namespace ilumerio {

/// Sending a file to a peer, and streaming one.
class TransferCommands : public SessionCommands {
public:
    using SessionCommands::SessionCommands;

    void AddCommands(CommandTable& table) override;

private:
    /// Empty, and "MAIN" is told, when the chosen file is too large.
    std::optional<SessionRequest> RequestForFile(const CommandData& data, CollabType type, std::string_view feature);

    void SendFile(const CommandData& data);
    void Stream(const CommandData& data, CollabType type);
    void AcceptVideoStream(const std::string& callId);
};

}  // namespace ilumerio
