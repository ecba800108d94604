#pragma once

#include <optional>
#include <string>

#include "model/CryptoInfo.h"
#include "model/VideoWindowLayout.h"

namespace ilumerio {

inline constexpr int32_t kNoChannel = -1;

/// One media stream of a call or session.
struct CallMedia {
    std::string LocalAddress;
    int32_t LocalPort = 0;  ///< 0 while a relay route waits for its ports.
    std::string RemoteAddress;
    int32_t RemotePort = 0;
    bool SendOnly = false;

    std::string CodecName;  ///< For a collaboration stream, its service tag.
    int32_t PayloadType = 0;
    int32_t PeerPayloadType = 0;                        ///< The number that the peer's SDP gives the codec.
    std::optional<int32_t> PeerEventPayloadType = 101;  ///< Its telephone events; none to send no key presses in RTP.

    int32_t Channel = kNoChannel;  ///< The audio engine's channel; ids are never reused.
    bool ConferenceLeg = false;

    VideoWindowLayout Layout;
    int32_t Resolution = 0;
    int32_t FrameRate = 0;

    bool HeaderEncrypt = true;
    bool PlainSipPeer = false;  ///< An ordinary SIP endpoint, which gets no rate feedback.
    CryptoInfo TxCrypto;
    CryptoInfo RxCrypto;
};

}  // namespace ilumerio
