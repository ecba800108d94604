#pragma once

#include "xAudio/mediapath/stream/StreamInfo.h"

namespace ilumerio {

enum class AudioCodecKind { G729 = 1, Pcmu = 2, Pcma = 3, Ilbc = 4, Speex = 5, L16 = 6, GsmFr = 7, AmrNb = 8 };

/// Everything that one call's channel needs.
struct ChannelParams {
    AudioCodecKind codecKind = AudioCodecKind::Pcmu;

    // Empty for the codec's own number, and for 101 where we receive telephone events.
    std::optional<int> payloadType;
    std::optional<int> txEventPayloadType = kDefaultEventPayloadType;  ///< Empty: the far end takes no events.
    std::optional<int> rxEventPayloadType;

    std::string localAddress;  ///< Empty for the communicator's default.
    int localPort = 0;
    std::string remoteAddress;
    int remotePort = 0;

    StreamDirection direction = StreamDirection::Both;
    StreamProtection protection;
    bool sendRateFeedback = false;
    std::string callId;
    std::optional<Endpoint> recordingServer;  ///< Gets copies of both directions, under the call's id.

    /// In any letter case; a name that we do not know gives PCMU.
    void setCodecByName(std::string_view name);
    std::string_view codecName() const;

    /// A number that RTP cannot carry leaves the default.
    void setPayloadTypes(int payload, int txEvent, int rxEvent);
};

}  // namespace ilumerio
