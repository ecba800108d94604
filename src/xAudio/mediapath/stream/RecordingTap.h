#pragma once

#include <mutex>
#include <optional>

#include "network/rtsp/RTSPClient.h"
#include "platform/net/UdpSocket.h"
#include "xAudio/mediapath/stream/StreamInfo.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

/// Opens a session with the stream's recording server and, once that records, sends it copies of one direction's
/// packets. Any thread may call.
class RecordingTap final : private RtspClientListener {
public:
    /// With a key, each copy is enciphered whole.
    RecordingTap(const StreamInfo& stream, std::string_view key);

    void Forward(ByteView packet);

private:
    void OnStreamLaunched(int serverRtpPort, bool playing) override;
    void OnRtspFailure() override;

    std::mutex m_Mutex;
    UdpSocket m_Socket;
    Endpoint m_Destination;
    std::optional<Blowfish> m_Cipher;
    Bytes m_Copy;
    RTSPClient m_Client{*this};  ///< Last, so that its thread ends first.
};

}  // namespace ilumerio
