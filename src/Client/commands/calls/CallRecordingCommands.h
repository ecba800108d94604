#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// What remains of a call: its recordings and its line in the call log.
class CallRecordingCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void AskForRecordingFile(const CommandData& data);
    void StartRecording(const CommandData& data);
    void ShowCallLogs(const CommandData& data);
};

}  // namespace ilumerio
