/*
 * Gives the sharing commands their common steps: offering a session, listing the offer in "MAIN",
 * and registering the commands that accept or end a session. Offer() returns the call id that
 * ShowOffer() passes on, and accepting and ending take such an id as "callid".
 */
#include "Client/commands/sharing/SessionCommands.h"

#include "xEngine/xEngine.h"

namespace ilumerio {

std::optional<std::string> SessionCommands::Offer(const std::string& sipId, const SessionRequest& request,
                                                  std::string_view feature) {
    std::string callId;
    if (m_Engine.StartCollaboration(sipId, callId, request)) return callId;
    Refuse(feature);
    return std::nullopt;
}

void SessionCommands::ShowOffer(std::string_view event, const std::string& sipId, const std::string& callId,
                                std::string_view file) {
    UiEvent offer(event);
    offer.Add("sipid", sipId).Add("callid", callId).Add("file", file);
    Send("MAIN", offer.Add("status", "Waiting").Add("type", "sender").Add("dinfo", NameOf(sipId)));
    Send("MAIN", UiEvent("OPENSNAPSHOT"));
}

void SessionCommands::AddAccept(CommandTable& table, const std::string& name, CollabType type) {
    table.AddWithKey(name, "callid", [this, type](auto& id) { m_Engine.AcceptSession(id, {.Type = type}, true); });
}

void SessionCommands::AddEnd(CommandTable& table, const std::string& name, const std::string& windowPrefix,
                             bool notify) {
    // The prefix is captured by value because the command runs after this method has returned.
    // With "ALBUM." and the id "7" it closes "ALBUM.7".
    table.AddWithKey(name, "callid", [this, windowPrefix, notify](auto& id) {
        m_Engine.EndSession(id, notify);
        m_Windows.CloseWindow(windowPrefix + id);
    });
}

}  // namespace ilumerio
