#include "network/nat/ReflectorClient.h"

#include "platform/net/Poller.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {

ReflectorClient::ReflectorClient(const Reflector& reflector)
    : m_Server(Endpoint::From(reflector.host, reflector.port)), m_Cipher(SbcCipher(reflector.relayKey)) {}

Bytes ReflectorClient::BuildRequest() const {
    const auto header = RelayHeader{m_Server, RelayHeader::kReflect}.Encode(m_Cipher);
    return ByteWriter().Append(header).Append(header).Take();
}

PublicMapping ReflectorClient::Query(const UdpSocket& socket) const {
    if (!m_Server.IsSet()) return {};
    const Bytes request = BuildRequest();
    const Poller poller;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        socket.SendTo(request, m_Server);
        const Clock::time_point deadline = Clock::now() + kAttemptTime;
        PollItem item{socket.Descriptor()};
        while (poller.WaitUntil({&item, 1}, deadline) && !item.readable && Clock::now() < deadline) {
        }

        std::array<uint8_t, 128> buffer;
        const ReceivedDatagram reply = socket.Receive(buffer);
        if (!reply || reply.sender.address != m_Server.address) continue;
        if (const auto source = ReflectorReply::Decode(reply.bytes, m_Cipher))
            return {source->AddressText(), source->port};
    }
    return {};
}

}  // namespace ilumerio
