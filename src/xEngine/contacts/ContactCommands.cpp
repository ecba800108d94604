// The "P2P_..." commands about contacts. They run on the engine's thread, and only while the stack and the SBC exist.

#include "xEngine/signin/PeerValues.h"
#include "xEngine/xEngine.h"
#include "xSBC/SBC.h"
#include "xSip/stack/SipStack.h"

namespace ilumerio {
namespace {

std::string SipIdOf(const NameValues& data) {
    return ValueOf(data, "SIPID");
}

}  // namespace

void xEngine::LoadContacts(const NameValues& data) {
    const auto sbc = m_Components.sbc.Get();
    const std::vector<ListedContact> contacts = ReadContactList(data);
    std::vector<std::string> buddies;
    buddies.reserve(contacts.size());
    for (const auto& [peer, state] : contacts) {
        sbc->AddPeer(peer.sipId, peer.aid, peer.network);
        buddies.push_back(peer.sipId);
    }
    // In the order of the announcements below, which thus start while the later ciphers are still being made.
    sbc->MakeCiphers(buddies);
    // The announcements leave a few at a time, still in this order, their sealing under each one's key side by side.
    const SBC::Batch batch(*sbc);
    for (const auto& [peer, state] : contacts)
        SetBuddyState(Buddy{peer.sipId, state});
}

void xEngine::ReplacePeer(const NameValues& data) {
    const auto sbc = m_Components.sbc.Get();
    const PeerValues peer = PeerValues::Read(data);
    sbc->RemovePeer(peer.sipId);
    sbc->AddPeer(peer.sipId, peer.aid, peer.network);
}

void xEngine::AddContact(const NameValues& data) {
    ReplacePeer(data);
    SetBuddyState(Buddy{SipIdOf(data), BuddyState::Pending});
    m_Components.sipStack.Get()->P2PBuddy(SipIdOf(data));
}

void xEngine::DeleteContact(const NameValues& data) {
    // Blocking made the SBC forget the way to the peer.
    if (m_Buddies.Erase(SipIdOf(data)) == BuddyState::Blocked) ReplacePeer(data);
    m_Components.sipStack.Get()->P2PEliminate(SipIdOf(data));
}

void xEngine::AuthorizeContact(const NameValues& data) {
    const std::string action = ValueOf(data, "Action");
    ReplacePeer(data);
    if (action == "REJECTED") {
        m_Buddies.Erase(SipIdOf(data));
    } else {
        m_Buddies.Change(SipIdOf(data), BuddyState::Active);
    }
    m_Components.sipStack.Get()->P2PAccept(SipIdOf(data), action);
}

void xEngine::DeletePendingContact(const NameValues& data) {
    ReplacePeer(data);
    m_Buddies.Erase(SipIdOf(data));
    m_Components.sipStack.Get()->P2PEliminate(SipIdOf(data));
}

void xEngine::BlockContact(const NameValues& data) {
    const auto stack = m_Components.sipStack.Get();
    m_Buddies.Change(SipIdOf(data), BuddyState::Blocked);
    stack->P2PPresence(SipIdOf(data), kPresenceOffline);
    stack->ScheduleFlushPeer(SipIdOf(data));
}

void xEngine::UnblockContact(const NameValues& data) {
    m_Buddies.Erase(SipIdOf(data));
    m_Components.sipStack.Get()->CancelFlushPeer(SipIdOf(data));
    ReplacePeer(data);
    SetBuddyState(Buddy{SipIdOf(data), BuddyState::Active});
}

}  // namespace ilumerio
