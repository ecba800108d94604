/*
 * Applies contact, presence and display name commands to the engine, and reports the results to
 * the main screen and the chat windows. AddCommands registers three groups of commands and then
 * the rest. SIP contacts reach the engine as text of the form "sipid:state", while peer-to-peer
 * commands are passed on under their own names with all their values. Both kinds of contact list
 * end in RefreshPictures, and a chat window is addressed as "IM." followed by the contact's SIP
 * id.
 */
#include "Client/commands/contacts/ContactCommands.h"

#include <set>

#include "Client/common/Pictures.h"
#include "platform/system/Files.h"
#include "settings/UserDataConfig.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// The state of a request that has not been answered. Such a contact's picture is not ours to see.
constexpr char kPending[] = "Pending";

/// Empty for a word that is no presence.
std::string PresenceNamed(const std::string& word) {
    // The match ignores case but returns the constant's own spelling, so the upper-case words that
    // ChangePresence passes in are found too.
    for (const char* presence : {kPresenceOnline, kPresenceBusy, kPresenceAway}) {
        if (EqualsIgnoreCase(word, presence)) return presence;
    }
    return {};
}

}  // namespace

void ContactCommands::AddCommands(CommandTable& table) {
    AddListCommands(table);
    AddRequestCommands(table);
    AddPeerCommands(table);
    table.Add("CHANGEPRESENCE", this, &ContactCommands::ChangePresence, {"state"});
    // Only the exact word "on" turns it on, and any other value turns it off.
    table.AddWithKey("DONOTDISTURB", "mode", [this](auto& mode) { m_Engine.SetDoNotDisturb(mode == "on"); });
    table.Add("DISPLAYINFO", [this](const CommandData& data) { SetDisplayNames(data["info"]); });
    table.AddWithKey("CONTACTUPDATED", "buddy", [this](auto& sipId) {
        Send("", UiEvent("CONTACTUPDATED").Add("buddy", sipId).Add("dinfo", NameOf(sipId)));
    });
}

void ContactCommands::AddListCommands(CommandTable& table) {
    table.Add("SIPCONTACTS", this, &ContactCommands::SetSipContacts);
    table.Add("P2P_CONTACTS", this, &ContactCommands::SetPeerContacts);
    table.Add("BUDDYCHECK", this, &ContactCommands::CheckBuddies);
    table.Add("GETCONTACTLIST", ForwardTo("MAIN"));
    // The answer goes to the window named in "source". As that is known only when the command
    // arrives, the forwarding action is built and called on the spot.
    table.Add("CONTACTLIST", [this](const CommandData& data) { ForwardTo(data["source"])(data); }, {"source"});
}

void ContactCommands::AddRequestCommands(CommandTable& table) {
    table.AddWithKey("ADDCONTACT", "sipid", [this](auto& sipId) { m_Engine.SetBuddyState(sipId + ":pending"); });
    table.AddWithKey("AUTH_ACCEPT", "sipid", [this](auto& sipId) { Accept(sipId); });
    table.AddWithKey("AUTH_REJECT", "sipid", [this](auto& sipId) { m_Engine.RemoveBuddy(sipId); });
    table.AddWithKey("BLOCKCONTACT", "sipid", [this](auto& sipId) { Block(sipId); });
    table.AddWithKey("DELETECONTACT", "sipid", [this](auto& sipId) { Delete(sipId); });
    for (const char* name : {"UNBLOCKCONTACT", "REJECTCONTACT"})
        table.AddWithKey(name, "sipid", [this](auto& sipId) { m_Engine.SetBuddyState(sipId + ":active"); });
}

void ContactCommands::AddPeerCommands(CommandTable& table) {
    // One action serves several commands, because it takes the name from the command itself. The
    // lambdas below capture it by copy, as they outlive this method.
    const auto toEngine = [this](const CommandData& data) { m_Engine.PostP2PActivity(data.Name(), data.All()); };
    for (const char* name :
         {"P2P_ADDCONTACT", "P2P_AUTHORIZE_CONTACT", "P2P_DELETEPENDINGCONTACT", "P2P_UNBLOCKCONTACT"}) {
        table.Add(name, toEngine, {"SIPID"});
    }
    const auto block = [this, toEngine](const CommandData& data) {
        ShowStateInChat(data["SIPID"], kPresenceBlocked);
        toEngine(data);
    };
    const auto remove = [this, toEngine](const CommandData& data) {
        Send("IM." + data["SIPID"], UiEvent("BUDDYDELETED"));
        toEngine(data);
    };
    table.Add("P2P_BLOCKCONTACT", block, {"SIPID"});
    table.Add("P2P_DELETECONTACT", remove, {"SIPID"});
}

void ContactCommands::SetSipContacts(const CommandData& data) {
    const std::vector<std::string> entries = data.ListValues("sipid");
    std::vector<std::string> pictured;
    for (const std::string& entry : entries) {
        // An entry such as "bob:Pending" splits into "bob" and "Pending". Pending contacts are
        // left out of the pictures only, and the engine still receives every entry whole.
        if (const auto [sipId, state] = SplitAtFirst(entry, ":"); state != kPending) pictured.push_back(sipId);
    }
    m_Engine.SetBuddyStates(entries);
    RefreshPictures(pictured);
}

void ContactCommands::SetPeerContacts(const CommandData& data) {
    std::vector<std::string> pictured;
    // The index ties the fields of one contact together, so CT3_SIPID is judged by CT3_STATUS.
    for (const auto& [index, sipId] : data.List("CT", "_SIPID")) {
        if (data["CT" + std::to_string(index) + "_STATUS"] != kPending) pictured.push_back(sipId);
    }
    RefreshPictures(pictured);
    m_Engine.PostP2PActivity(data.Name(), data.All());
}

void ContactCommands::RefreshPictures(const std::vector<std::string>& sipIds) {
    // Without contacts nothing is requested, not even the user's own picture.
    if (sipIds.empty()) return;
    UiEvent request("GETBUDDYCUSTOMPICS");
    request.Add("sipid0", m_Engine.GetOwnSipId());
    // The user holds sipid0, so contacts a and b become sipid1 and sipid2. A picture already
    // cached is announced inside the loop, before the request for current ones goes out.
    for (int index = 1; const std::string& sipId : sipIds) {
        request.Add("sipid" + std::to_string(index++), sipId);
        if (const auto url = PictureUrlOf(sipId)) {
            Send("MAIN", UiEvent("BUDDYCUSTOMPICPATH").Add("sipid", sipId).Add("path", *url));
        }
    }
    Send("MAIN", request);
}

void ContactCommands::CheckBuddies(const CommandData& data) {
    // While the login state is Busy the whole check is dropped, not postponed.
    if (m_Windows.GetLoginState() == LoginState::Busy) return;
    std::set<std::string> seen;
    std::vector<std::string> entries;
    for (const std::string& entry : data.ListValues("sipid")) {
        // Duplicates are judged by SIP id alone and the first entry wins: of "bob:active" and
        // "bob:blocked" only "bob:active" is kept. The vector preserves the incoming order, which
        // the set would not.
        if (seen.insert(SplitAtFirst(entry, ":").first).second) entries.push_back(entry);
    }
    m_Engine.BuddyCheck(entries);
}

void ContactCommands::Accept(const std::string& sipId) {
    m_Engine.SetBuddyState(sipId + ":active");
    Send("MAIN", UiEvent("GETBUDDYCUSTOMPICS").Add("sipid", sipId));
    m_Engine.RefreshBuddyPresence(sipId);
}

void ContactCommands::Block(const std::string& sipId) {
    m_Engine.SetBuddyState(sipId + ":blocked");
    // The chat gets the block first and then the state to display, the same pair that
    // MessageCommands::StartChat sends for a blocked contact.
    ShowStateInChat(sipId, kPresenceBlocked);
    ShowStateInChat(sipId, kPresenceOffline);
    m_Engine.EndSessionsWithContact(sipId);
}

// Removes what is kept for the contact: picture file, buddy entry, sessions, both windows, display
// name and ring tone. The sessions are ended before the windows that belong to them are closed.
void ContactCommands::Delete(const std::string& sipId) {
    RemoveFile(PictureFileOf(sipId));
    m_Engine.RemoveBuddy(sipId);
    m_Engine.NotifyContact(sipId, ContactNotice::Deleted);
    m_Engine.EndSessionsWithContact(sipId);
    m_Windows.CloseWindow("WB." + sipId);
    m_Windows.CloseWindow("IM." + sipId);
    m_Windows.RemoveDisplayInfo(sipId);
    // The tone would come back from the file with the contact, so the user hears when it cannot be taken out.
    if (UserDataConfig& userData = m_Engine.GetUserDataConfig(); !userData.GetRingTone(sipId).empty())
        SayIfNotSaved(userData.SetRingTone(sipId, ""));
}

void ContactCommands::ShowStateInChat(const std::string& sipId, std::string_view state) {
    Send("IM." + sipId, UiEvent("PRESENCE").Add("sipid", sipId).Add("State", state));
}

void ContactCommands::ChangePresence(const CommandData& data) {
    // Upper case lets "Appear Offline" match in any spelling. It is also what the main screen
    // receives: "Busy" gives the engine kPresenceBusy, but PRESENCECHANGED carries "BUSY".
    const std::string state = ToUpper(data["state"]);
    if (state == "APPEAR OFFLINE") {
        // If the user already appears offline, the engine is left alone and only PRESENCECHANGED
        // follows.
        if (!m_Engine.AppearsOffline()) m_Engine.SetPresenceMode(true, "");
    } else {
        // Coming out of the offline mode passes the new presence along with the mode switch, so
        // ChangePresence is used only when that mode is off. In both calls an unknown word arrives
        // as an empty string.
        if (m_Engine.AppearsOffline()) {
            m_Engine.SetPresenceMode(false, PresenceNamed(state));
        } else {
            m_Engine.ChangePresence(PresenceNamed(state));
        }
        Send("MAIN", UiEvent("CHANGEOFPRESENCE").Add("status", "ok"));
    }
    Send("MAIN", UiEvent("PRESENCECHANGED").Add("presence", state));
}

void ContactCommands::SetDisplayNames(const std::string& info) {
    // The names arrive as one text separated by semicolons. They are stored first, then a single
    // event is built and sent to each of the four windows.
    m_Windows.SetDisplayInfo(Split(info, ';'));
    const UiEvent names = DisplayInfo();
    for (const char* window : {"CALLLOGS", "VIDEOMSGS", "VOICEMSG", "OFFLINEMSGS"})
        Send(window, names);
}

}  // namespace ilumerio
