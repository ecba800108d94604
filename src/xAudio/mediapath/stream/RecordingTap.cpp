#include "xAudio/mediapath/stream/RecordingTap.h"

#include "network/nat/Ports.h"
#include "xAudio/mediapath/stream/HeaderCipher.h"

namespace ilumerio {

RecordingTap::RecordingTap(const StreamInfo& stream, std::string_view key) {
    const RecordingRequest& request = stream.recording.value();
    m_Destination.address = request.server.address;
    if (!key.empty()) m_Cipher.emplace(key);
    m_Copy.reserve(2 * AudioCodec::kMaxPayload);

    Ports ports;
    const int localPort = ports.Get(request.localAddress, false);
    m_Socket = ports.ReleaseSocket();
    if (!m_Socket) return;
    m_Client.Init({.codecNumber = stream.sendPayloadType,
                   .codecName = std::string(stream.codec.info.encodingName),
                   .streamName = request.name,
                   .localRtpPort = localPort,
                   .server = request.server,
                   .audio = true});
}

void RecordingTap::OnStreamLaunched(int serverRtpPort, bool) {
    const std::lock_guard lock(m_Mutex);
    m_Destination.port = static_cast<uint16_t>(serverRtpPort);
}

void RecordingTap::OnRtspFailure() {
    const std::lock_guard lock(m_Mutex);
    m_Socket.Close();
}

void RecordingTap::Forward(ByteView packet) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Socket || !m_Destination.IsSet() || packet.empty()) return;
    m_Copy.assign(packet.begin(), packet.end());
    if (m_Cipher) HeaderCipher::EncryptWhole(*m_Cipher, m_Copy);
    m_Socket.SendTo(m_Copy, m_Destination);
}

}  // namespace ilumerio
