#pragma once

#include "Client/commands/CommandFamily.h"
#include "network/adapters/NetworkCheck.h"

namespace ilumerio {

/// Small services: waiting for a network, the weather, the account's balance, and notices to the contacts.
class ServiceCommands : public CommandFamily, private NetworkCheckListener {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void StartNetworkCheck();
    void OnNetworkAvailable() override;
    void ParseWeather(const CommandData& data);

    std::optional<NetworkCheck> m_NetworkCheck;
};

}  // namespace ilumerio
