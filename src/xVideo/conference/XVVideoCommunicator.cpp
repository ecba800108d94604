#include "xVideo/conference/XVVideoCommunicator.h"

#include <algorithm>

#include "network/nat/RawUdpSender.h"
#include "xUtil/Log.h"

namespace ilumerio {

XVVideoCommunicator::XVVideoCommunicator(VideoCallParams params, CameraFaultHandler onCameraFault)
    : m_Params(std::move(params)), m_OnCameraFault(std::move(onCameraFault)) {}

XVVideoCommunicator::~XVVideoCommunicator() {
    StopAll();
}

bool XVVideoCommunicator::CreateChannels() {
    const VideoKey key{ToBytes(m_Params.key)};
    for (Channel& channel : m_Channels) {
        channel.api = std::make_unique<VideoApi>(m_OnCameraFault);
        if (!channel.api->Initialize(false) || !channel.api->setAddressRX(FormatIPv4(kLoopbackAddress), 0))
            return false;
        channel.api->setKeys(key, key);
    }
    if (m_Params.mode == ConferenceMode::Host) m_Router.SetRelayMode();
    m_Router.SetHeaderKey(m_Params.key);
    m_ChannelsCreated = true;
    return true;
}

bool XVVideoCommunicator::CheckCamera() {
    if (!m_ChannelsCreated) return false;
    return m_Params.mode == ConferenceMode::ReceiveOnly ||
           m_Channels[0].api->setCaptureFormat(m_Params.size.width, m_Params.size.height, m_Params.captureRate,
                                               m_Params.cameraName);
}

bool XVVideoCommunicator::Start() {
    if (!m_ChannelsCreated || !m_Router.OpenExternalSocket(m_Params.local)) return false;
    if (!StartReceiving(m_Channels[0], {PartyHandle::FirstPeer, m_Params.firstPeer, true})) return false;
    if (!m_Router.Start()) return false;

    const bool sending = m_Params.mode != ConferenceMode::ReceiveOnly && StartSending();
    if (!sending) {
        // Nothing else may leave our port: a NAT would not let the peer's video in, and the peer would never hear
        // from us, so that a stranger could take our place there.
        m_KeepAlive = std::make_unique<RawUdpSender>(m_Router.ExternalSocket(), m_Params.firstPeer.route.destination);
        m_KeepAlive->Start();
    }
    return true;
}

bool XVVideoCommunicator::StartSending() {
    VideoApi& api = *m_Channels[0].api;
    const Endpoint router = m_Router.GetInternalAddress();
    api.setAddressTX(router.AddressText(), router.port);
    api.setTXWindow(m_Params.localWindow);
    api.setTXWindowRect(m_Params.localRect);
    api.configureTXEncoder(m_Params.encoding);
    if (m_Params.ownSsrc) api.setTXSsrc(*m_Params.ownSsrc);
    return api.createTXChannel() && api.PlayTX();
}

bool XVVideoCommunicator::StartReceiving(Channel& channel, const Party& party) {
    VideoApi& api = *channel.api;
    api.setRXVideoResolution(m_Params.size.width, m_Params.size.height, m_Params.encoding.frameRate);
    api.configureRXDecoder(m_Params.encoding.codec, m_Params.encoding.payloadType);
    api.setRXWindow(party.peer.window);
    api.setRXWindowRect(party.peer.rect);

    channel.party = party;
    const bool started = api.createRXChannel() && api.PlayRX() &&
                         m_Router.addInternalEndPoint(party.peer.ssrc, api.LocalEndpoint()) &&
                         (!party.external || m_Router.addExternalEndPoint(party.peer.ssrc, party.peer.route));
    if (!started) StopReceiving(channel);
    return started;
}

void XVVideoCommunicator::StopReceiving(Channel& channel) {
    if (!channel.party) return;
    if (channel.party->external) m_Router.removeExternalEndPoint(channel.party->peer.ssrc, channel.party->peer.route);
    m_Router.removeInternalEndPoint(channel.api->LocalEndpoint());
    channel.api->releaseRX();
    channel.party.reset();
}

std::optional<XVVideoCommunicator::PartyHandle> XVVideoCommunicator::AddParty(const VideoPeer& peer) {
    const size_t added = std::ranges::count_if(
        m_Channels, [](const Channel& each) { return each.party && each.party->handle != PartyHandle::FirstPeer; });
    if (!m_ChannelsCreated || added == kChannels - 1) return std::nullopt;

    Channel& channel = *std::ranges::find_if(m_Channels, [](const Channel& each) { return !each.party; });
    const Party party{PartyHandle{++m_PartiesAdded}, peer, m_Params.mode == ConferenceMode::Host};
    return StartReceiving(channel, party) ? std::optional(party.handle) : std::nullopt;
}

void XVVideoCommunicator::dropXvVideoCommunik(PartyHandle party) {
    for (size_t slot = 0; slot < kChannels; ++slot) {
        Channel& channel = m_Channels[slot];
        if (!channel.party || channel.party->handle != party) continue;
        Log(LogModule::Video, "XVVideoCommunicator::dropXvVideoCommunik   id = %d. slot = %d", static_cast<int>(party),
            slot);
        StopReceiving(channel);
    }
}

void XVVideoCommunicator::StopAll() {
    m_KeepAlive.reset();
    m_Router.Pause();
    if (m_ChannelsCreated) m_Channels[0].api->StopTX();
    for (Channel& channel : m_Channels)
        StopReceiving(channel);
}

}  // namespace ilumerio
