/*
 * Runs one side of a video conference, turning call data and the window layout into peers of a
 * single communicator. The first call as host, or the first Attend, opens it together with its
 * first peer; later calls only seat further parties. A party's position in the layout decides its
 * SSRC and its tile. The seats remember, by SIP id, what each party was added with and the handle
 * for removing it, so repeated calls change just what differs.
 */
#include "xVideo/conference/VideoConference.h"

#include <algorithm>

#include "xUtil/Log.h"

namespace ilumerio {
namespace {

constexpr int kHostPosition = 0;
constexpr uint32_t kHostSsrc = 0x11111111;
constexpr uint32_t kUnknownSsrc = 0xFFFFFFFF;
constexpr VideoEncoding kEncoding{VideoCodecType::H263Plus, 30, 96000, 60, 99};

/// By position, in the conference window.
constexpr graph::Rect kTiles[] = {{48, 141, 280, 293}, {393, 141, 625, 293}, {48, 357, 280, 509}, {393, 357, 625, 509}};

bool HasTile(int position) {
    return position >= 0 && position < std::ssize(kTiles);
}

// A position without a tile, such as -1, gives an empty rectangle instead of an index outside the
// table.
graph::Rect TileOf(int position) {
    return HasTile(position) ? kTiles[position] : graph::Rect{};
}

/// -1 for someone who is not in the layout.
int PositionOf(const VideoWindowLayout& layout, const std::string& sipId) {
    for (const auto& [position, party] : layout.Parties)
        if (party.SipId == sipId) return position;
    return -1;
}

// An empty position yields a party that carries the unknown SSRC and is otherwise default.
VideoParty PartyAt(const VideoWindowLayout& layout, int position) {
    const auto party = layout.Parties.find(position);
    return party != layout.Parties.end() ? party->second : VideoParty{.Ssrc = kUnknownSsrc};
}

// The route comes from the call and not from the position, so a participant's peers all share the
// route to the host.
VideoPeer PeerAt(int position, const CallMedia& media, const CallRelayInfo& relay) {
    return {PartyAt(media.Layout, position).Ssrc, VideoRoute::Of(media, relay), media.Layout.Local.Parent,
            TileOf(position)};
}

// Mode, own SSRC, own rectangle and first peer are left for the caller to fill in; the picture
// size keeps its default of 176 x 144.
VideoCallParams ParamsOf(const CallMedia& media, const CallRelayInfo& relay, const VideoConference::Camera& camera) {
    return {.local = Endpoint::From(media.LocalAddress, media.LocalPort),
            .key = relay.MediaKey,
            .cameraName = camera.name,
            .captureRate = camera.frameRate,
            .encoding = kEncoding,
            .localWindow = media.Layout.Local.Parent};
}

void LogSide(const char* side, const CallMedia& media, uint32_t ssrc, const VideoPeer& peer) {
    Log(LogModule::Video, "%s: RX: %s:%d, TX: %s:%d  SSRC=%d Relay=%s\n", side, media.LocalAddress, media.LocalPort,
        media.RemoteAddress, media.RemotePort, ssrc, peer.route.IsRelayed() ? "True" : "False");
}

}  // namespace

void VideoConference::AddAsHost(const CallMedia& media, const std::string& partySipId, const CallRelayInfo& relay,
                                const Camera& camera) {
    const int position = PositionOf(media.Layout, partySipId);
    const VideoPeer peer = PeerAt(position, media, relay);
    // An open conference just gains a party, and one missing from the layout is ignored. The first
    // party opens the conference in any case; if it is missing, it goes in with the unknown SSRC
    // and an empty rectangle.
    if (IsOpen()) {
        if (position < 0) return;
        Log(LogModule::Video, "Party[%s]: SSRC=%d Remote: %s:%d\n", partySipId, peer.ssrc, media.RemoteAddress,
            media.RemotePort);
        return SeatParty(partySipId, peer);
    }

    LogSide("Host", media, kHostSsrc, peer);
    Log(LogModule::Video, "Party[%s]: SSRC=%d\n", partySipId, peer.ssrc);
    VideoCallParams params = ParamsOf(media, relay, camera);
    params.mode = ConferenceMode::Host;
    params.ownSsrc = kHostSsrc;
    params.localRect = TileOf(kHostPosition);
    params.firstPeer = peer;
    Open(params, partySipId, camera);
}

void VideoConference::Attend(const CallMedia& media, const std::string& ownSipId, const CallRelayInfo& relay,
                             const Camera& camera) {
    const int ownPosition = PositionOf(media.Layout, ownSipId);
    VideoCallParams params = ParamsOf(media, relay, camera);
    params.mode = camera.usable ? ConferenceMode::Participant : ConferenceMode::ReceiveOnly;
    // Left unset for someone missing from the layout, which means a random SSRC.
    if (ownPosition >= 0) params.ownSsrc = PartyAt(media.Layout, ownPosition).Ssrc;
    params.localRect = TileOf(ownPosition);
    params.firstPeer = PeerAt(kHostPosition, media, relay);
    LogSide("Participant", media, params.firstPeer.ssrc, params.firstPeer);
    // When already open, nothing is opened again, and the call goes on to seat the parties of the
    // new layout.
    if (!IsOpen() && !Open(params, PartyAt(media.Layout, kHostPosition).SipId, camera)) return;

    for (const auto& [position, party] : media.Layout.Parties) {
        // The host was seated by Open, and the own picture is shown as the local one.
        if (!HasTile(position) || position == kHostPosition || position == ownPosition) continue;
        SeatParty(party.SipId, PeerAt(position, media, relay));
        Log(LogModule::Video, "Adding Party: %s", party.SipId);
    }
}

bool VideoConference::Open(const VideoCallParams& params, const std::string& firstSipId, const Camera& camera) {
    auto communicator = std::make_unique<XVVideoCommunicator>(params, camera.onFault);
    if (!communicator->CreateChannels()) return false;
    communicator->CheckCamera();
    if (!communicator->Start()) {
        Log(LogModule::Video, "XVVideoCommunicator::Start failed on %s", params.local.ToString());
        return false;
    }
    // Stored only after a successful start, so a failure discards the new communicator and records
    // no seat.
    m_Communicator = std::move(communicator);
    // The first peer went in with the parameters and not through AddParty, so it has a fixed
    // handle.
    m_Seats[firstSipId] = {params.firstPeer, XVVideoCommunicator::PartyHandle::FirstPeer};
    return true;
}

void VideoConference::SeatParty(const std::string& sipId, const VideoPeer& peer) {
    // An unchanged party keeps its running stream. If its SSRC, route, window or rectangle
    // differs, it is dropped and added anew.
    if (const auto seat = m_Seats.find(sipId); seat != m_Seats.end() && seat->second.peer == peer) return;
    DropParty(sipId);

    // An SSRC goes with a position, so whoever had it before has left.
    const auto former = std::ranges::find(m_Seats, peer.ssrc, [](const auto& seat) { return seat.second.peer.ssrc; });
    // The id is copied because the key it comes from belongs to the seat that DropParty takes out.
    if (former != m_Seats.end()) DropParty(std::string(former->first));
    // When adding fails no seat is kept, so the next call for this party tries again.
    if (const auto handle = m_Communicator->AddParty(peer)) m_Seats[sipId] = {peer, *handle};
}

void VideoConference::DropParty(const std::string& sipId) {
    // Takes the seat out of the map and hands over its handle in one step; an id without a seat
    // changes nothing.
    if (const auto seat = m_Seats.extract(sipId)) m_Communicator->dropXvVideoCommunik(seat.mapped().handle);
}

}  // namespace ilumerio
