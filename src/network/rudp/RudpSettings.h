#pragma once

#include <string>

#include "model/CallRecord.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

enum class RudpPayloadType : uint8_t { Sharing = 121, Files = 122, AudioStream = 124, VideoStream = 125 };

struct RudpSettings {
    std::string localAddress;
    int localPort = 0;
    std::string peerHost;
    int peerPort = 0;

    std::string probeHost;  ///< Empty sends the probes to the peer.
    int probePort = 0;
    Bytes prefix;  ///< The relay's routing header. With one, the peer's address never changes.

    uint32_t localId = 0;
    uint32_t peerId = 0;
    std::string key;  ///< Empty for no encryption.

    bool rtpHeader = true;
    RudpPayloadType payloadType = RudpPayloadType::Files;
    size_t windowSize = 262144;  ///< At most 16 MiB. A window holds one byte less.
    bool blocking = true;        ///< `Connect` and `Accept` wait for their outcome.

    /// The path, direct or relayed, and the key of a session's data stream.
    static RudpSettings ForSession(const CallRecord& call, RudpPayloadType payloadType);
};

}  // namespace ilumerio
