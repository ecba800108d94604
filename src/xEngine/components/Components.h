#pragma once

#include "xEngine/components/ComponentSlot.h"

namespace ilumerio {

class Audio;
class DesktopShareController;
class NetworkMonitor;
class P2PActivityManager;
class PortAllocator;
class SBC;
class SipStack;
class SoundPlayer;
class TunnelClient;
class UdpSockTimer;
class Video;
class VideoPlayerManager;

/// Everything that signing in creates, and the order in which it goes away. Any of it may be absent at any time:
/// `if (const auto audio = components.audio.Get())`.
struct Components {
    ComponentSlot<NetworkMonitor> networkMonitor;
    ComponentSlot<UdpSockTimer> natSocket;  ///< Asks the reflector, and then carries SIP.
    ComponentSlot<TunnelClient> tunnel;
    ComponentSlot<Audio> audio;
    ComponentSlot<Video> video;
    ComponentSlot<DesktopShareController> sharing;
    ComponentSlot<P2PActivityManager> activities;
    ComponentSlot<SoundPlayer> soundPlayer;
    ComponentSlot<SBC> sbc;
    ComponentSlot<PortAllocator> portAllocator;
    ComponentSlot<SipStack> sipStack;
    ComponentSlot<VideoPlayerManager> streamPlayer;

    // The steps of the teardown, in order. They run on the engine's thread, with no lock held.
    void ReleaseTunnelAndAllocator();
    void ReleasePlayerAndMonitor();
    void ReleaseSignallingAndMedia();
};

}  // namespace ilumerio
