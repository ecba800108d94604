#pragma once

#include <optional>
#include <string>

#include "platform/net/Endpoint.h"
#include "xAudio/mediapath/codecs/AudioCodec.h"
#include "xSRTP/SrtpSession.h"

namespace ilumerio {

/// As bits, it also says which halves of a stream to pause or resume.
enum class StreamDirection { Send = 1, Receive = 2, Both = 3 };

constexpr bool Includes(StreamDirection set, StreamDirection half) {
    return (static_cast<int>(set) & static_cast<int>(half)) != 0;
}

inline constexpr int kDefaultEventPayloadType = 101;

/// What a stream's packets are wrapped in.
struct StreamProtection {
    SrtpProfile profile = SrtpProfile::NullAuth;
    Bytes rxKey;  ///< A direction without a key has no SRTP.
    Bytes txKey;

    bool headerEncrypt = true;  ///< Under the deployment's media key.

    /// Headers are enciphered under `rxKey` instead, and received packets come enciphered whole, without SRTP.
    bool usePerCallHeaderKey = false;

    Bytes sendPrefix;  ///< A relay header.
    size_t receivePrefixLength = 0;
};

/// An RTSP server that is to get copies of both directions.
struct RecordingRequest {
    Endpoint server;
    std::string name;
    std::string localAddress;
};

struct StreamInfo {
    /// Only says which packets time the reports: the received ones when it is `Receive`, else the sent ones.
    StreamDirection direction = StreamDirection::Both;

    CodecParam codec;  ///< Its payload type is the one that we accept.
    int sendPayloadType = 0;
    std::optional<int> txEventPayloadType = kDefaultEventPayloadType;
    std::optional<int> rxEventPayloadType = kDefaultEventPayloadType;
    uint32_t ssrc = 0;

    size_t jitterPrefetch = 1;  ///< Frames.
    int jitterMaximumMs = 360;

    StreamProtection protection;
    std::string defaultMediaKey;
    bool rateFeedback = false;
    std::optional<RecordingRequest> recording;
};

}  // namespace ilumerio
