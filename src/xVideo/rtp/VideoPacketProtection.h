#pragma once

#include <memory>

#include "xSRTP/SrtpSession.h"
#include "xUtil/crypto/Blowfish.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

/// SRTP, Blowfish or nothing, for one direction of a stream, as its key says.
class VideoPacketProtection {
public:
    // Empty when SRTP cannot be set up: the stream must then not run.
    static std::optional<VideoPacketProtection> ForSending(const VideoKey& key, uint32_t ssrc);
    static std::optional<VideoPacketProtection> ForReceiving(const VideoKey& key);

    bool Protect(Bytes& packet);

    /// False for a packet to drop. Blowfish leaves its RTP padding in place.
    bool Unprotect(Bytes& packet);

private:
    static std::optional<VideoPacketProtection> Make(const VideoKey& key, std::optional<uint32_t> ownSsrc);

    std::unique_ptr<SrtpSession> m_Srtp;
    std::unique_ptr<Blowfish> m_Cipher;
};

}  // namespace ilumerio
