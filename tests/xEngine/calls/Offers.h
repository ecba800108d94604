/*
 * Builds offers for the call tests from one audio offer, whose sender, address and media key the
 * richer ones keep, while audio, video and collaboration take ports 5004, 5006 and 5008 to stay
 * distinguishable.
 */
#pragma once

#include <string>

#include "model/SessionDescription.h"

/// Session descriptions as the SIP stack would report them.
namespace ilumerio::test {

inline SdpMedia StreamOf(CodecId codec, int port) {
    return {.MediaValid = true, .Address = "10.0.0.2", .Port = port, .CodecId = codec};
}

inline SessionDescription AudioOffer(const std::string& from = "bob") {
    return {.Audio = StreamOf(CodecId::Pcmu, 5004), .RemoteSipId = from, .MediaKey = "0123456789ABCDEF"};
}

inline SessionDescription VideoOffer(const std::string& parties = {}) {
    SessionDescription offer = AudioOffer();
    offer.Video = StreamOf(CodecId::H263Plus, 5006);
    offer.Parties = parties;
    return offer;
}

inline SessionDescription SessionOffer(CodecId service, bool voice = false, const std::string& fileName = "a.txt") {
    SessionDescription offer = AudioOffer();
    // Without voice the audio stream is marked invalid, though its address, port and codec stay
    // filled in.
    offer.Audio.MediaValid = voice;
    offer.Collab = StreamOf(service, 5008);
    offer.Collab.FileName = fileName;
    return offer;
}

}  // namespace ilumerio::test
