#pragma once

#include <array>

#include "xVideo/VideoApi.h"
#include "xVideo/conference/VideoCallParams.h"
#include "xVideo/conference/XVVideoCommunicatorInternal.h"

namespace ilumerio {

class RawUdpSender;

/// Runs the video of one conference: a channel for each party shown, of which the first also sends the own picture,
/// and the router between them and the network. Its owner calls it from one thread at a time, in the order below.
class XVVideoCommunicator {
public:
    /// Never used twice.
    enum class PartyHandle { FirstPeer = 0 };

    XVVideoCommunicator(VideoCallParams params, CameraFaultHandler onCameraFault);
    ~XVVideoCommunicator();

    bool CreateChannels();

    /// Chooses the camera; true also when none is needed.
    bool CheckCamera();

    /// A camera that fails is reported, and the conference goes on without the own picture.
    bool Start();

    /// Empty when four parties have been added, or on failure.
    std::optional<PartyHandle> AddParty(const VideoPeer& peer);
    void dropXvVideoCommunik(PartyHandle party);
    void StopAll();

private:
    static constexpr size_t kChannels = 5;

    struct Party {
        PartyHandle handle;
        VideoPeer peer;
        bool external;  ///< We send to it ourselves.
    };

    struct Channel {
        std::unique_ptr<VideoApi> api;
        std::optional<Party> party;
    };

    bool StartReceiving(Channel& channel, const Party& party);
    void StopReceiving(Channel& channel);
    bool StartSending();

    const VideoCallParams m_Params;
    const CameraFaultHandler m_OnCameraFault;
    XVVideoCommunicatorInternal m_Router{kChannels, kChannels};
    std::array<Channel, kChannels> m_Channels;
    std::unique_ptr<RawUdpSender> m_KeepAlive;
    bool m_ChannelsCreated = false;
    int m_PartiesAdded = 0;
};

}  // namespace ilumerio
