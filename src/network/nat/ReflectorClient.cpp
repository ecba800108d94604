#include "network/nat/ReflectorClient.h"

#include <array>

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
    ReflectorQuery query(*this, socket);
    const Poller poller;
    while (!query.Done()) {
        PollItem item{socket.Descriptor()};
        // A wait that fails reads at once, as a readable socket would.
        const bool waited = poller.WaitUntil({&item, 1}, query.Deadline());
        query.Step(item.readable || !waited);
    }
    return query.Mapping();
}

ReflectorQuery::ReflectorQuery(const ReflectorClient& client, const UdpSocket& socket)
    : m_Client(client), m_Socket(socket), m_Request(client.m_Server.IsSet() ? client.BuildRequest() : Bytes()) {
    m_Done = !client.m_Server.IsSet();
    if (!m_Done) Ask();
}

bool ReflectorQuery::Step(bool readable) {
    if (m_Done) return true;
    if (!readable && Clock::now() < m_Deadline) return false;

    std::array<uint8_t, 128> buffer;
    const ReceivedDatagram reply = m_Socket.Receive(buffer);
    if (reply && reply.sender.address == m_Client.m_Server.address) {
        if (const auto source = ReflectorReply::Decode(reply.bytes, m_Client.m_Cipher)) {
            m_Mapping = {source->AddressText(), source->port};
            return m_Done = true;
        }
    }
    return Ask();
}

bool ReflectorQuery::Ask() {
    if (m_Attempts == ReflectorClient::kAttempts) return m_Done = true;
    ++m_Attempts;
    m_Socket.SendTo(m_Request, m_Client.m_Server);
    m_Deadline = Clock::now() + ReflectorClient::kAttemptTime;
    return false;
}

}  // namespace ilumerio
