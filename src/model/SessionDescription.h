#pragma once

#include <optional>
#include <string>

#include "model/CallCollabInfo.h"
#include "model/CodecId.h"
#include "model/CryptoInfo.h"

namespace ilumerio {

/// One "m=" line of a peer's SDP, with its attributes.
struct SdpMedia {
    bool MediaValid = false;  ///< The line is present and a codec was agreed.
    std::string Address;
    int32_t Port = 0;
    ilumerio::CodecId CodecId = CodecId::None;
    int32_t PayloadType = 0;
    int32_t PeerPayloadType = 0;
    /// The number that the far end gives telephone events: none where a standard end offers none. Peers use 101.
    std::optional<int32_t> PeerEventPayloadType = 101;
    CryptoInfo LocalCrypto;
    CryptoInfo RemoteCrypto;

    // Our own end, when the description is that of an offer or answer to send.
    std::string LocalAddress;
    int32_t LocalPort = 0;

    // Collaboration.
    CollabType Kind = CollabType::Call;
    ShareMode Mode = ShareMode::None;
    std::string FileName;
    int32_t FileSize = 0;
    bool DesktopShare = false;

    // Video.
    int32_t Resolution = 0;
    int32_t FrameRate = 0;
    std::string VideoCodec;
};

/// A peer's offer or answer, as the SIP stack hands it to the engine.
struct SessionDescription {
    SdpMedia Audio;
    SdpMedia Video;
    SdpMedia Collab;
    std::string RemoteSipId;
    std::string Parties;  ///< "sipid:ssrc|" for each party of a video conference.
    bool AudioConference = false;
    std::string MediaKey;
    bool FromServer = false;  ///< The call came through the dial-out account.
    bool AutoEngage = false;
};

}  // namespace ilumerio
