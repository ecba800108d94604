#pragma once

#include "Client/commands/CommandFamily.h"
#include "model/CallCollabInfo.h"

namespace ilumerio {

/// What the families of shares, transfers, streams and albums do alike.
class SessionCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

protected:
    /// Offers a session to the peer and returns its id. After a refusal "MAIN" is told that `feature` is not to be had.
    std::optional<std::string> Offer(const std::string& sipId, const SessionRequest& request, std::string_view feature);

    /// Has "MAIN" list the offer among the running shares.
    void ShowOffer(std::string_view event, const std::string& sipId, const std::string& callId, std::string_view file);

    /// Adds a command that accepts the session "callid".
    void AddAccept(CommandTable& table, const std::string& name, CollabType type);

    /// Adds a command that ends the session "callid" and closes its window. With `notify` the engine reports the end.
    void AddEnd(CommandTable& table, const std::string& name, const std::string& windowPrefix, bool notify = false);
};

}  // namespace ilumerio
