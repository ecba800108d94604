#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// Ring tones, internet television and internet radio.
class PlayerCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void ShowRingTone(const std::string& sipId);
    void EnableRingBackTone();
    void PlayTelevision(const std::string& url);
};

}  // namespace ilumerio
