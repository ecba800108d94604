#include "xAudio/mediapath/stream/RecordingTap.h"

#include "xAudio/mediapath/codecs/AudioCodec.h"
#include "xAudio/mediapath/stream/HeaderCipher.h"

namespace ilumerio {

RecordingTap::RecordingTap(UdpSocket socket, uint32_t serverAddress, std::string_view key)
    : m_Socket(std::move(socket)), m_Destination{serverAddress, 0} {
    if (!key.empty()) m_Cipher.emplace(key);
    m_Copy.reserve(2 * AudioCodec::kMaxPayload);
}

void RecordingTap::Open(uint16_t serverPort) {
    const std::lock_guard lock(m_Mutex);
    m_Destination.port = serverPort;
}

void RecordingTap::CloseSocket() {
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
