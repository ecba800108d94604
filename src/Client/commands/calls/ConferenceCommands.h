#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Audio and video conferences, and the account through which telephones are called.
class ConferenceCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void StartAudio(const CommandData& data);
    void AddPartyToCall(const CommandData& data);
    void EndAudio(const std::string& conferenceId);
    void StartVideo(const CommandData& data);
    void AcceptVideo(const std::string& callId);
    void LeaveVideo(const std::string& callId);
    void EndVideo(const std::string& conferenceId);
    void SetPstnAccount(const CommandData& data);
};

}  // namespace ilumerio
