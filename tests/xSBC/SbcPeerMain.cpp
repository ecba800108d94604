// One SBC on a test host: sbc-peer USER LOCAL-ADDRESS SERVICE RELAY-KEY [TUNNEL-PORT]
// It prints its addresses, probes the peer that a line "USER ADDRESSES" names, and answers probes.

#include <iostream>

#include "network/transport/UdpSockTimer.h"
#include "tests/support/Waiting.h"
#include "xSBC/SBC.h"
#include "xTunnel/TunnelClient.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

void Print(const std::string& line) {
    std::cout << line + "\n" << std::flush;
}

// Handles both ends of a probe: an INFO updates the sender's record and is answered, and the
// answer arriving at the prober is printed.
struct Answerer : SockTimerListener {
    Answerer(SBC& owner, UdpSockTimer& transport) : sbc(owner), socket(transport) {}

    void OnTimer(int) override {}
    void OnSocketError(SocketErrorCode) override { Print("error"); }
    bool OnReceive(ByteView data, Endpoint from) override {
        // A datagram that does not decode becomes the empty string, which matches neither branch
        // below and is dropped without a word.
        const std::string message = sbc.DecodeMessage(data, from).value_or("");
        const std::string via = TextBetween(message, "via=", "\r\n");
        if (message.starts_with("INFO")) {
            sbc.UpdatePeer({.buddy = TextBetween(message, "From: <sip:", "@"), .source = from, .via = via}, false);
            // The answer is the probe with its first line replaced, so the probe's headers, via=
            // included, go back. It starts with SIP/2.0, not INFO, and therefore draws no further
            // answer.
            sbc.SendMessage(false, "SIP/2.0 200 OK\r\n" + TextAfter(message, "\r\n"), &socket);
        } else if (!message.empty()) {
            Print("answered " + via);
        }
        return true;
    }

    SBC& sbc;
    UdpSockTimer& socket;
};

struct ChannelWaiter : TunnelListener, test::Inbox<uint16_t> {
    void OnTunnelEstablished() override {}
    // Ends the wait in Run with port 0 when the tunnel fails.
    void OnTunnelFailed() override { Push(0); }
    void OnChannelCreated(const std::string&, bool, uint16_t channel) override { Push(channel); }
    void OnChannelPairCreated(bool, const std::string&, uint16_t, const std::string&, uint16_t) override {}
    void OnChannelClosed(uint16_t, bool) override {}
    void OnTunnelError() override {}
};

void Run(const std::vector<std::string>& arguments) {
    const std::string &user = arguments.at(0), &local = arguments.at(1), &service = arguments.at(2);
    const bool tunnelled = arguments.size() > 4;
    UdpSockTimer socket;
    socket.Open("", 0, local, {tunnelled ? "" : service, kRelayPort, arguments.at(3)});
    PeerNetwork own{local, socket.LocalPort(), socket.PublicAddress(), socket.PublicPort()};

    ChannelWaiter channels;
    std::optional<TunnelClient> tunnel;
    if (tunnelled) {
        tunnel.emplace(TunnelParams{service, ToInt(arguments[4])}, &channels);
        tunnel->Start();
        tunnel->CreateRelayConnection(local, own.privatePort, "SIP");
        own.publicAddress = service;
        // The number of the relay channel serves as the public port, so the connection must be
        // requested before this wait.
        own.publicPort = channels.Next().value();
    }

    SBC sbc({service, service, own, arguments[3]});
    if (tunnel) sbc.SetRelay(local, tunnel->GetLocalUdpPort());
    // Key material is formed from the user name alone, so it agrees with what the other host
    // passes to AddPeer for that user.
    sbc.SetParams("secret of " + user, user, true);
    Answerer answerer(sbc, socket);
    // Set last, so that no datagram reaches an SBC without its parameters or relay.
    socket.SetListener(&answerer);
    Print(FormatString("%s %s %d %s %d", user, local, own.privatePort, own.publicAddress, own.publicPort));

    for (std::string line; std::getline(std::cin, line);) {
        // The words stand in the order of the address line printed above, so one host's output can
        // be another's input; a line with too few words throws.
        const auto words = Split(line, ' ');
        sbc.AddPeer(words.at(0), "secret of " + words[0],
                    {words.at(1), ToInt(words.at(2)), words.at(3), ToInt(words.at(4))});
        sbc.SendMessage(false,
                        FormatString("INFO sip:%s@test SIP/2.0\r\nVia: SIP/2.0/UDP test\r\nFrom: <sip:%s@test>\r\n"
                                     "To: <sip:%s@test>\r\nCSeq: 1 INFO\r\nP-P2P: action=Active;via=##\r\n\r\n",
                                     words[0], user, words[0]),
                        &socket);
        Print("probed");
    }
    // Runs while answerer and sbc still exist: they are destroyed before socket, which was given a
    // pointer to answerer.
    socket.Stop();
}

}  // namespace
}  // namespace ilumerio

int main(int argc, char** argv) {
    ilumerio::Run({argv + 1, argv + argc});
}
