#include "service/relay/Relay.h"

#include "platform/system/ThisThread.h"
#include "service/ServiceOptions.h"

namespace ilumerio::service {
namespace {

constexpr size_t kLongestDatagram = 65535;
constexpr size_t kBatchSize = 16;
constexpr size_t kReflectorRequestSize = 2 * RelayHeader::kSize;
constexpr int kSocketBufferSize = 4 << 20;

}  // namespace

Relay::Relay(AddressPolicy policy, std::string_view relayKey)
    : m_Policy(std::move(policy)), m_Cipher(SbcCipher(relayKey)), m_Socket(UdpSocket::Bind(m_Policy.RelayEndpoint())) {
    if (!m_Socket) throw StartError::FromErrno("open the relay's UDP port " + m_Policy.RelayEndpoint().ToString());
    m_Socket.SetReceiveBufferSize(kSocketBufferSize);
    m_Socket.SetSendBufferSize(kSocketBufferSize);
    Start();
}

Relay::~Relay() {
    Stop();
    m_Poller.Wake();
    Join();
}

void Relay::Run() {
    SetThisThreadName("Relay");
    // A batch that was not full has emptied the socket, so the next wait need not be preceded by a read that finds
    // nothing: a lone datagram takes one wait, one read and one send.
    DatagramBatch batch(kBatchSize, kLongestDatagram);
    while (!IsStopping()) {
        m_Socket.ReceiveEach(batch);
        for (const ReceivedDatagram& datagram : batch.Received())
            Handle(datagram.bytes, datagram.sender);
        if (!batch.WasFull()) {
            PollItem socket{m_Socket.Descriptor()};
            m_Poller.Wait({&socket, 1});
        }
    }
}

void Relay::Handle(ByteView datagram, Endpoint sender) const {
    // Keep-alives and probes are shorter: they have done their work by passing the sender's NAT.
    if (datagram.size() <= RelayHeader::kSize || !m_Policy.Serves(sender.address)) return;
    const auto header = RelayHeader::Decode(datagram, m_Cipher);
    if (!header) return;
    if (header->destination == RelayHeader::kReflect && datagram.size() == kReflectorRequestSize) {
        m_Socket.SendTo(ReflectorReply::Encode(sender, m_Cipher), sender);
    } else if (m_Policy.MayForwardTo(header->destination)) {
        m_Socket.SendTo(datagram.subspan(RelayHeader::kSize), header->destination);
    }
}

}  // namespace ilumerio::service
