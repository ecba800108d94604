#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "xEngine/events/MessageEvents.h"

namespace ilumerio {

struct ConfIM;

enum class ParticipantStatus { Waiting = 0, Joined = 1, Left = 2, Rejected = 3 };

struct GroupChat {
    std::string host;
    bool iAmHost = false;
    std::map<std::string, ParticipantStatus> participants;  ///< Everybody but the user.
};

/// The user's group chats, which need no server: the host relays every line. Any thread may call. An operation on an
/// unknown chat does nothing, and a message that does not fit is dropped.
class GroupChats {
public:
    /// Called under the lock, so it only queues.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnSend(const GroupChatMessage& message) = 0;
        virtual void OnShow(const GroupChatUiMessage& message) = 0;
    };

    explicit GroupChats(Listener& listener) : m_Listener(listener) {}

    void Start(const std::string& id, const std::string& ownId, const std::vector<std::string>& invited);
    void Join(const std::string& id);
    void Reject(const std::string& id);
    void Leave(const std::string& id);
    void End(const std::string& id);
    void SendLine(const std::string& id, const std::string& line);

    void Receive(const std::string& ownId, const std::string& sender, const std::string& body);

    /// The peer no longer answers: it leaves the chats that the user hosts, and the chats that it hosts end.
    void PeerLost(const std::string& sipId);

    void Clear();

private:
    // Under the lock.
    void OnRequest(const std::string& ownId, const std::string& sender, const ConfIM& message);
    void OnAnswer(GroupChat& chat, const std::string& id, const std::string& sender, ParticipantStatus status);
    void OnStatus(GroupChat& chat, const ConfIM& message);
    void SendToHost(const GroupChat& chat, const ConfIM& message);

    // These leave out the one whom the message is about.
    void SendToAll(const GroupChat& chat, const ConfIM& message);
    void SendToJoined(const GroupChat& chat, const ConfIM& message);

    void ShowStatus(const std::string& id, const std::string& who, std::string_view status);
    void ShowLine(const std::string& id, const std::string& author, const std::string& line);
    void ShowEnded(const std::string& id);

    Listener& m_Listener;
    std::mutex m_Mutex;
    std::map<std::string, GroupChat> m_Chats;
};

}  // namespace ilumerio
