#pragma once

#include <mutex>
#include <optional>

#include "platform/net/UdpSocket.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

/// Sends copies of one direction's packets to a recording server, once that has said where. Any thread may call.
class RecordingTap {
public:
    /// With a key, each copy is enciphered whole.
    RecordingTap(UdpSocket socket, uint32_t serverAddress, std::string_view key);

    void Open(uint16_t serverPort);
    void CloseSocket();
    void Forward(ByteView packet);

private:
    std::mutex m_Mutex;
    UdpSocket m_Socket;
    Endpoint m_Destination;
    std::optional<Blowfish> m_Cipher;
    Bytes m_Copy;
};

}  // namespace ilumerio
