// The service's inputs: a datagram for the relay, raw and with its header enciphered, and a tunnel client's bytes.
// It sends what it is told to, so it runs only inside tests/rig/isolate.

#include <cstdlib>

#include "service/relay/Relay.h"
#include "service/tunnel/TunnelSession.h"
#include "xUtil/text/Text.h"

namespace ilumerio::service {
namespace {

constexpr char kKey[] = "0123456789abcdef";
constexpr std::chrono::seconds kWait{5};

struct Host : TunnelSessionHost {
    bool MayOpenChannel(uint32_t) const override { return session->ChannelCount() < 4; }
    void CloseChannel(uint32_t, uint16_t channel) override { session->CloseChannel(channel); }
    uint64_t LookUp(std::string) override { return 1; }

    TunnelSession* session = nullptr;
};

void Serve(TunnelSession& session) {
    std::vector<PollItem> items;
    session.AddPollItems(items);
    Poller::WaitUninterrupted(items, kWait);
    session.Serve(items);
}

/// In the input, the bytes "##" stand for the number of an open channel.
void FeedTunnel(const AddressPolicy& policy, std::string input) {
    static const TcpListener listener = TcpListener::Listen({policy.Address(), 0});
    const TcpSocket client = TcpSocket::BeginConnect(listener.LocalEndpoint());
    if (!listener.WaitReadable(kWait)) return;
    Host host;
    TunnelSession session(listener.Accept(), policy, host);
    host.session = &session;

    client.Write(TunnelFrame{TunnelFrameType::PortRequest}.Encode());
    Serve(session);
    std::array<uint8_t, 3> answer{};
    client.WaitReadable(kWait);
    client.Read(answer);
    ReplaceAll(input, "##", AsText(answer).substr(1));
    client.Write(AsBytes(input));
    Serve(session);
    session.TakeLookup({1, policy.Address()});

    // Closing with a byte unread resets the connection, which frees its port at once for the next run.
    client.Write(AsBytes("x"));
}

}  // namespace
}  // namespace ilumerio::service

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ilumerio;
    using namespace ilumerio::service;
    if (!std::getenv("ILUMERIO_ISOLATED")) std::abort();
    static const AddressPolicy policy(ParseIPv4("10.99.0.1").value(), false);
    static const Relay relay(policy, kKey);
    static const Blowfish cipher = SbcCipher(kKey);
    if (size == 0) return 0;

    Bytes datagram(data, data + size);
    FeedTunnel(policy, std::string(AsText(datagram)));
    relay.Handle(datagram, {policy.Address(), 9});
    if (size < RelayHeader::kSize) return 0;
    SbcEncode(cipher, std::span(datagram).first(RelayHeader::kSize));
    relay.Handle(datagram, {policy.Address(), 9});
    return 0;
}
