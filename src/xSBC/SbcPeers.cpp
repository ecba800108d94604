// The SBC's peer table, and the rules by which notices change it.

#include "xSBC/SbcRecord.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

void LogDetails(const SbcPeer& peer) {
    const PeerNetwork& network = peer.network;
    Log(LogModule::Sbc, "Peer %s: Private- %s:%d  Public- %s:%d  Nat = %d  State = %d\n", peer.buddy,
        network.privateAddress, network.privatePort, network.publicAddress, network.publicPort, network.natType,
        peer.state);
}

}  // namespace

// A buddy already listed is left untouched, key and state included; an empty name is ignored. Our
// own entry starts out `Confirmed`, every other `Listed`.
void SBC::AddPeer(const std::string& buddy, std::string_view keyMaterial, const PeerNetwork& network) {
    const std::lock_guard lock(m_Mutex);
    // One search finds the peer or its place: a list of thousands adds each of them.
    const auto place = m_Peers.lower_bound(buddy);
    if (buddy.empty() || (place != m_Peers.end() && place->first == buddy)) return;
    Record& peer = *m_Peers.emplace_hint(place, buddy, std::make_unique<Record>())->second;
    peer.buddy = buddy;
    peer.SetKey(DeriveKey(keyMaterial));
    peer.network = network;
    peer.routePort = network.publicPort;
    peer.state = buddy == m_Identity ? PeerState::Confirmed : PeerState::Listed;
    LogDetails(peer);
}

// Gathers the keys of the peers that have no cipher yet and has them scheduled as one batch. With
// three buddies of which the second has its cipher, the first and third get indexes 0 and 1, so
// `peers` and `keys` must grow in step.
void SBC::MakeCiphers(std::span<const std::string> buddies) {
    const std::lock_guard lock(m_Mutex);
    std::vector<Record*> peers;
    std::vector<std::string> keys;
    for (const std::string& buddy : buddies) {
        Record* const peer = Find(buddy);
        if (!peer || peer->HasCipher()) continue;
        peers.push_back(peer);
        keys.push_back(SbcKey(peer->key));
    }
    if (peers.empty()) return;
    // Dropping a batch here releases only the table's share of it. A record that has yet to take
    // its cipher holds its own.
    std::erase_if(m_Schedules, [](const auto& schedules) { return schedules->Finished(); });
    const auto& schedules = m_Schedules.emplace_back(std::make_shared<Blowfish::Schedules>(keys));
    for (size_t i = 0; i < peers.size(); ++i)
        peers[i]->ExpectCipher(schedules, i);
}

// Refuses a route worse than the known one: with `Public` (2) known, "relay" (3) changes neither
// route, address nor key, while "private" (1) or "public" goes through. `accept` is handled first,
// so it confirms the peer even when the route is refused.
void SBC::UpdatePeer(const PeerNotice& notice, bool accept) {
    const std::lock_guard lock(m_Mutex);
    Record* const peer = FindSender(notice);
    if (!peer) return;
    if (accept) peer->state = PeerState::Confirmed;
    if (peer->visibility != Route::None && RouteOf(notice.via) > peer->visibility) return;
    TakeRoute(*peer, notice);
    peer->SetKey(notice.key);
    Log(LogModule::Sbc, "Update Peer 1: %s route = %s\n", notice.buddy, notice.via);
    LogDetails(*peer);
}

// Unlike `UpdatePeer`, this replaces the whole network record and may move a peer to a worse
// route. Going from `Public` to "relay" keeps the state, the key and the NAT type; other notices
// confirm the peer and may bring a new key.
void SBC::UpdatePeerRelay(const PeerNotice& notice) {
    const std::lock_guard lock(m_Mutex);
    Record* const peer = FindSender(notice);
    if (!peer) return;
    peer->desktop = notice.desktop;
    // Read before the next line overwrites the record that holds it.
    const int knownNatType = peer->network.natType;
    peer->network = notice.network;
    if (peer->visibility == Route::Public && RouteOf(notice.via) == Route::Relay) {
        peer->network.natType = knownNatType;
        peer->routePort = notice.network.publicPort;
        peer->visibility = Route::Relay;
        Log(LogModule::Sbc, "Update Peer 2 for relay route: %s route = %s\n", notice.buddy, notice.via);
    } else {
        peer->state = PeerState::Confirmed;
        if (notice.network.publicPort > 0) peer->routePort = notice.network.publicPort;
        // Must follow the assignment of `network`, which would otherwise wipe out the address
        // learned from the datagram's source.
        TakeRoute(*peer, notice);
        peer->SetKey(notice.key);
        Log(LogModule::Sbc, "Update Peer 2: %s route = %s\n", notice.buddy, notice.via);
    }
    LogDetails(*peer);
}

// Accepts only a strictly better route than the known one. With `Relay` (3) known, "public" (2) is
// taken, and a second "public" returns false. A peer whose route is still `None` (0) is refused
// too, as no route is below it.
bool SBC::CorrelatePeer(const PeerNotice& notice) {
    const std::lock_guard lock(m_Mutex);
    Record* const peer = FindSender(notice);
    const Route route = RouteOf(notice.via);
    if (!peer || route == Route::None || route >= peer->visibility) return false;
    peer->network = notice.network;
    peer->state = PeerState::Confirmed;
    TakeRoute(*peer, notice);
    peer->SetKey(notice.key);
    Log(LogModule::Sbc, "Correlated Peer : %s route = %s\n", notice.buddy, notice.via);
    LogDetails(*peer);
    return true;
}

// Callers hold the lock. The route is recorded even where the source address is not learned.
void SBC::TakeRoute(SbcPeer& peer, const PeerNotice& notice) const {
    const Route route = RouteOf(notice.via);
    if (route == Route::None) return;
    peer.visibility = route;
    // Behind the relay or the tunnel, the source is not the peer's.
    const bool forwarded = m_RelayOverride || notice.source.address == m_Reflector.address;
    if (route == Route::Private || !forwarded) peer.network.Learn(route, notice.source);
}

// Fills a gap only: an address with a port is kept, while a missing address or a zero port has
// both replaced. Our own entry is skipped.
void SBC::SetPeerPrivateAddress(const std::string& buddy, const std::string& address, int port) {
    const std::lock_guard lock(m_Mutex);
    Record* const peer = buddy == m_Identity ? nullptr : Find(buddy);
    if (!peer || (!peer->network.privateAddress.empty() && peer->network.privatePort != 0)) return;
    peer->network.privateAddress = address;
    peer->network.privatePort = port;
}

void SBC::ResetPeer(const std::string& buddy) {
    const std::lock_guard lock(m_Mutex);
    // Assigns only the `SbcPeer` part of the record, so the cipher stays, still matching the key
    // that is carried over.
    if (SbcPeer* const peer = Find(buddy)) *peer = {.buddy = peer->buddy, .key = peer->key};
}

void SBC::RemovePeer(const std::string& buddy) {
    const std::lock_guard lock(m_Mutex);
    Remove(buddy);
}

void SBC::RemoveAllPeers() {
    const std::lock_guard lock(m_Mutex);
    m_Peers.clear();
    m_Schedules.clear();
}

bool SBC::HasPeer(const std::string& buddy) const {
    const std::lock_guard lock(m_Mutex);
    return Find(buddy) != nullptr;
}

// `FindPeer` takes the lock itself, so none is taken here, and the tests run on its copy.
bool SBC::IsPeerDirect(const std::string& buddy) const {
    const auto peer = FindPeer(buddy);
    return peer && peer->state == PeerState::Confirmed &&
           (peer->visibility == Route::Private || peer->visibility == Route::Public);
}

// Returns a copy without the cipher, which the caller may keep after the lock is released.
std::optional<SbcPeer> SBC::FindPeer(const std::string& buddy) const {
    const std::lock_guard lock(m_Mutex);
    const SbcPeer* const peer = Find(buddy);
    return peer ? std::optional(*peer) : std::nullopt;
}

std::optional<PeerRoute> SBC::GetNatDetermination(const std::string& buddy) const {
    const auto peer = FindPeer(buddy);
    if (!peer) return std::nullopt;
    Log(LogModule::Sbc, "NAT Determination: Visibility = %d,  Nat = %d for Buddy = %s\n\n", peer->visibility,
        peer->network.natType, buddy);
    return PeerRoute{peer->key, peer->visibility, peer->network.natType};
}

// The pointer is good only while the caller holds the lock, since a removal frees the record.
SBC::Record* SBC::Find(std::string_view buddy) const {
    const auto found = m_Peers.find(buddy);
    return found == m_Peers.end() ? nullptr : found->second.get();
}

// A notice bearing our own identity removes that entry, so the result is null and the callers drop
// the notice.
SBC::Record* SBC::FindSender(const PeerNotice& notice) {
    if (notice.buddy == m_Identity) Remove(notice.buddy);
    return Find(notice.buddy);
}

void SBC::Remove(const std::string& buddy) {
    Log(LogModule::Sbc, "SBC Removing peer %s.", buddy);
    // The schedules kept hold the keys they were made from, none of which is kept past its peer.
    if (m_Peers.erase(buddy) > 0) m_Schedules.clear();
}

}  // namespace ilumerio
