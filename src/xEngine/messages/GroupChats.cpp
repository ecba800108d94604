/*
 * Keeps the state of each group chat and runs its protocol, both as host and as guest. A chat
 * enters the map through Start, or through a received request with an unknown id; user actions and
 * received messages then find it by that id. Guests send to the host, who records answers, relays
 * lines and tells the others. One mutex guards the map, and messages for peers and for the UI
 * leave through the listener while it is held, which keeps their order in step with the state.
 */
#include "xEngine/messages/GroupChats.h"

#include <array>

#include "xEngine/messages/ConfIM.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

using Code = ConfIM::Code;

/// In the order of `ParticipantStatus`.
constexpr std::array<std::string_view, 4> kStatusNames = {"Waiting", "Joined", "Left", "Rejected"};

std::string NameOf(ParticipantStatus status) {
    return std::string(kStatusNames.at(static_cast<size_t>(status)));
}

// Somebody who is not in the list counts as not having quit, so this does not replace a membership
// check.
bool HasQuit(const GroupChat& chat, const std::string& party) {
    const auto found = chat.participants.find(party);
    return found != chat.participants.end() &&
           (found->second == ParticipantStatus::Rejected || found->second == ParticipantStatus::Left);
}

}  // namespace

void GroupChats::Start(const std::string& id, const std::string& ownId, const std::vector<std::string>& invited) {
    const std::lock_guard lock(m_Mutex);
    // An id that is already in use leaves the existing chat as it is: its statuses stay and no
    // second invitation goes out.
    const auto [entry, isNew] = m_Chats.emplace(id, GroupChat{.host = ownId, .iAmHost = true});
    if (!isNew) return;
    for (const std::string& sipId : invited)
        entry->second.participants.emplace(sipId, ParticipantStatus::Waiting);

    ConfIM request{.code = Code::Request, .id = id, .parties = invited};
    // The host goes last into the parties, so that each guest finds it there and lists it as a
    // participant. "who" stays empty, so SendToAll skips nobody.
    request.parties.push_back(ownId);
    SendToAll(entry->second, request);
}

void GroupChats::Join(const std::string& id) {
    const std::lock_guard lock(m_Mutex);
    if (const auto entry = m_Chats.find(id); entry != m_Chats.end()) SendToHost(entry->second, {Code::Join, id});
}

void GroupChats::Reject(const std::string& id) {
    const std::lock_guard lock(m_Mutex);
    // The chat leaves the map first, and the extracted node keeps its host readable for the send.
    // Messages that still arrive for this id are then dropped, unless a new request opens it
    // again.
    if (const auto entry = m_Chats.extract(id)) SendToHost(entry.mapped(), {Code::Reject, id});
}

void GroupChats::Leave(const std::string& id) {
    const std::lock_guard lock(m_Mutex);
    if (const auto entry = m_Chats.extract(id)) SendToHost(entry.mapped(), {Code::Leave, id});
}

void GroupChats::End(const std::string& id) {
    const std::lock_guard lock(m_Mutex);
    // Goes to participants of whatever status, also to those who have not answered yet.
    if (const auto entry = m_Chats.extract(id)) SendToAll(entry.mapped(), {Code::End, id});
}

void GroupChats::SendLine(const std::string& id, const std::string& line) {
    const std::lock_guard lock(m_Mutex);
    const auto entry = m_Chats.find(id);
    if (entry == m_Chats.end()) return;
    const ConfIM message{.code = Code::Data, .id = id, .data = line};
    // A line from the host goes straight to the joined guests as Data, and they take its SIP
    // sender for the author. A guest's line goes to the host alone, which passes it on as Data2
    // with the author's name.
    if (entry->second.iAmHost) {
        SendToJoined(entry->second, message);
    } else {
        SendToHost(entry->second, message);
    }
}

// Forgets the chats without a word to the participants or the UI.
void GroupChats::Clear() {
    const std::lock_guard lock(m_Mutex);
    m_Chats.clear();
}

void GroupChats::Receive(const std::string& ownId, const std::string& sender, const std::string& body) {
    const auto message = ConfIM::Parse(body);
    if (!message) return;

    const std::lock_guard lock(m_Mutex);
    const auto entry = m_Chats.find(message->id);
    if (entry == m_Chats.end()) {
        // Of the messages with an unknown id, only a request has an effect, as it is what creates
        // a guest's chat.
        if (message->code == Code::Request) OnRequest(ownId, sender, *message);
        return;
    }
    GroupChat& chat = entry->second;
    // Knowing the id is not enough: the sender must be the host or a listed participant.
    if (sender != chat.host && !chat.participants.contains(sender)) return;

    switch (message->code) {
    // A repeated request must not reset the statuses gathered so far.
    case Code::Request:
        break;
    case Code::Join:
        OnAnswer(chat, message->id, sender, ParticipantStatus::Joined);
        break;
    case Code::Reject:
        OnAnswer(chat, message->id, sender, ParticipantStatus::Rejected);
        break;
    case Code::Leave:
        OnAnswer(chat, message->id, sender, ParticipantStatus::Left);
        break;
    case Code::End:
        ShowEnded(message->id);
        m_Chats.erase(entry);
        break;
    case Code::Data:
        if (chat.iAmHost && HasQuit(chat, sender)) break;  // Whoever declined or left has no more say.
        ShowLine(message->id, sender, message->data);
        // With the author in "who", SendToJoined leaves him out, so he does not get his own line
        // back.
        if (chat.iAmHost) SendToJoined(chat, {Code::Data2, message->id, sender, message->data});
        break;
    case Code::Data2:
        if (!chat.iAmHost) ShowLine(message->id, message->who, message->data);
        break;
    case Code::Status:
        OnStatus(chat, *message);
        break;
    }
}

void GroupChats::PeerLost(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    for (auto entry = m_Chats.begin(); entry != m_Chats.end();) {
        const std::string& id = entry->first;
        GroupChat& chat = entry->second;
        if (!chat.iAmHost && chat.host == sipId) {
            // Must come before the erase, since `id` refers to the key inside the map entry.
            ShowEnded(id);
            entry = m_Chats.erase(entry);
            continue;
        }
        // Its guests hear of a lost party from the host, who is the only one to relay.
        const auto party = chat.participants.find(sipId);
        // Somebody who has already left or declined keeps that status, and the others do not hear
        // of it twice.
        if (chat.iAmHost && party != chat.participants.end() &&
            (party->second == ParticipantStatus::Waiting || party->second == ParticipantStatus::Joined)) {
            OnAnswer(chat, id, sipId, ParticipantStatus::Left);
        }
        ++entry;
    }
}

// Creates the guest's side of a chat. Receive calls it only for an unknown id, so the entry is new
// here.
void GroupChats::OnRequest(const std::string& ownId, const std::string& sender, const ConfIM& message) {
    GroupChat& chat = m_Chats[message.id];
    chat.host = sender;

    XmlWriter data;
    data.Element("groupchatid", message.id).Element("host", sender).Element("iamhost", "false");
    for (const std::string& party : message.parties) {
        // The list holds everybody but the user, as GroupChat requires.
        if (party == ownId) continue;
        chat.participants.emplace(party, party == sender ? ParticipantStatus::Joined : ParticipantStatus::Waiting);
        // The UI first gets everybody as "Waiting", the host too; the status sent after the load
        // then turns the host to "Joined". The load must go first, as it introduces the chat that
        // the status refers to.
        data.Open("participant").Element("sipid", party).Element("status", NameOf(ParticipantStatus::Waiting)).Close();
    }
    m_Listener.OnShow({message.id, data.Xml(), true, "LOADGROUPCHATPARAMSRECVER"});
    ShowStatus(message.id, sender, NameOf(ParticipantStatus::Joined));
}

// Only the host handles answers. When B joins a chat of A with B and C, A stores B as Joined,
// shows it, and sends C a status with "who" set to B; B gets none.
void GroupChats::OnAnswer(GroupChat& chat, const std::string& id, const std::string& sender, ParticipantStatus status) {
    if (!chat.iAmHost || !chat.participants.contains(sender)) return;
    chat.participants[sender] = status;
    ShowStatus(id, sender, NameOf(status));
    SendToAll(chat, {.code = Code::Status, .id = id, .who = sender, .status = NameOf(status)});
}

void GroupChats::OnStatus(GroupChat& chat, const ConfIM& message) {
    // A status about the user himself ends here, since he is not among his own participants.
    if (chat.iAmHost || !chat.participants.contains(message.who)) return;
    // A text other than these three changes no stored status, but is still shown below.
    for (const auto status : {ParticipantStatus::Joined, ParticipantStatus::Left, ParticipantStatus::Rejected}) {
        if (message.status == NameOf(status)) chat.participants[message.who] = status;
    }
    ShowStatus(message.id, message.who, message.status);
}

void GroupChats::SendToHost(const GroupChat& chat, const ConfIM& message) {
    m_Listener.OnSend({message.ToXml(), chat.host});
}

void GroupChats::SendToAll(const GroupChat& chat, const ConfIM& message) {
    for (const auto& [sipId, status] : chat.participants) {
        // An empty "who" equals no participant, so requests, ends and the host's own lines reach
        // everybody they are meant for.
        if (sipId != message.who) m_Listener.OnSend({message.ToXml(), sipId});
    }
}

void GroupChats::SendToJoined(const GroupChat& chat, const ConfIM& message) {
    for (const auto& [sipId, status] : chat.participants) {
        if (status == ParticipantStatus::Joined && sipId != message.who) m_Listener.OnSend({message.ToXml(), sipId});
    }
}

void GroupChats::ShowStatus(const std::string& id, const std::string& who, std::string_view status) {
    const auto data = XmlWriter().Element("groupchatid", id).Element("sipid", who).Element("status", status).Xml();
    m_Listener.OnShow({id, data, false, "GROUPCHATSTATUS"});
}

void GroupChats::ShowLine(const std::string& id, const std::string& author, const std::string& line) {
    const auto data = XmlWriter().Element("groupchatid", id).Element("sipid", author).Element("imdata", line).Xml();
    m_Listener.OnShow({id, data, false, "GROUPCHATIMRECEIVED"});
}

// The end is reported with the id alone; data and command stay empty.
void GroupChats::ShowEnded(const std::string& id) {
    m_Listener.OnShow({id, "", false, ""});
}

}  // namespace ilumerio
