#pragma once

#include <map>
#include <thread>

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// The voice and video messages that others have left, and their video profiles.
class MailboxCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;
    void OnSignOut() override { m_Decoders.clear(); }

private:
    void PlayVoiceMessage(const std::string& id);
    void StoreVoiceMessage(CommandData& data);
    void PlayFromCache(const std::string& id);
    void StopVoiceMessage(const std::string& id);
    void ShowVideoList(const std::string& window);
    void ViewVideo(const CommandData& data);

    /// By id, the downloaded messages that are being decoded into the cache and will then play.
    std::map<std::string, std::jthread> m_Decoders;
};

}  // namespace ilumerio
