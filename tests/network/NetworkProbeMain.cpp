// Puts the network library on a test host. It reads a command from each line, and prints one line for it.

#include <iostream>
#include <map>

#include "network/DnsResolver.h"
#include "network/adapters/NetworkCheck.h"
#include "network/adapters/NetworkMonitor.h"
#include "network/tcp/TCP.h"
#include "network/transport/TcpSockTimer.h"
#include "network/transport/UdpSockTimer.h"
#include "platform/system/Files.h"
#include "tests/support/Waiting.h"
#include "xSSL/TcpSecurityContext.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using Words = std::vector<std::string>;

/// From the words METHOD NAME CERTIFICATE-FILE, each of which may be empty.
TlsOptions TlsOf(const Words& words, size_t first) {
    return {words.at(first), words.at(first + 1), ReadFile(words.at(first + 2)).value_or("")};
}

/// resolve NAME
std::string Resolve(const Words& words) {
    std::string address;
    const bool found = DnsResolver::Resolve(words.at(1), address);
    return (found ? "found " : "missing ") + address;
}

/// discover LOCAL-ADDRESS REFLECTOR KEY
std::string Discover(const Words& words) {
    UdpSockTimer transport;
    transport.Open("", 0, words.at(1), {words.at(2), kRelayPort, words.at(3)});
    return FormatString("%d %s %d", transport.LocalPort(), transport.PublicAddress(), transport.PublicPort());
}

/// A connection to a SIP server that asks it for OPTIONS.
class OptionsSession {
public:
    explicit OptionsSession(const Words& words) : m_Transport(&m_Listener, TlsOf(words, 3), true) {
        Ask();
        m_Transport.Start(words.at(1), ToInt(words.at(2)));
    }

    /// The status line of the answer.
    std::string Answer() { return m_Listener.Next().value_or("silence"); }

    void Ask() {
        m_Transport.Send(
            "OPTIONS sip:nobody@sip.test SIP/2.0\r\nVia: SIP/2.0/TCP probe.test;branch=z9hG4bK1\r\n"
            "From: <sip:probe@probe.test>;tag=1\r\nTo: <sip:nobody@sip.test>\r\nCall-ID: 1\r\nCSeq: 1 OPTIONS\r\n"
            "Content-Length: 0\r\n\r\n");
    }

private:
    struct : SockTimerListener, test::Inbox<std::string> {
        void OnTimer(int) override {}
        void OnSocketError(SocketErrorCode) override { Push("error"); }
        void OnConnect(bool ok) override {
            if (!ok) Push("failed");
        }
        bool OnReceive(ByteView data, Endpoint) override {
            Push(TextBefore(AsText(data), "\r\n"));
            return true;
        }
    } m_Listener;
    TcpSockTimer m_Transport;
};

/// options HOST PORT TLS...: the status line of a SIP server's answer.
std::string Options(const Words& words) {
    return OptionsSession(words).Answer();
}

/// options-beside HOST PORT TLS...: the same, asked again on a connection that stayed open while a second one came
/// and went, with the library's clean-up after it.
std::string OptionsBeside(const Words& words) {
    OptionsSession first(words);
    if (const std::string answer = first.Answer(); answer != Options(words)) return "unequal " + answer;
    TcpSecurityContext::CleanUp();
    first.Ask();
    return first.Answer();
}

struct Fetcher : ProtocolHandler, test::Inbox<std::string> {
    void OnConnected(TCP& connection) override {
        connection.Send(target.empty() ? request : "CONNECT " + target + " HTTP/1.0\r\n\r\n");
    }
    void OnConnectFailed(TCP&) override { Push("failed"); }
    void OnSocketError(TCP&) override { Push("error"); }
    bool OnData(TCP& connection, std::string_view data, bool closed) override {
        AppendToReadBuffer(data);
        if (closed) Push("closed");
        if (target.empty() || !ReadBuffer().ends_with("\r\n\r\n")) return true;
        target.clear();
        RemoveHeadFromReadBuffer(ReadBuffer().size());
        return connection.StartTls() && connection.Send(request);
    }

    std::string request;
    std::string target;  ///< Behind the proxy, until that has answered.
};

/// fetch HOST PORT TARGET REQUEST-FILE RESPONSE-FILE TLS...: with a TARGET, HOST is a proxy.
std::string Fetch(const Words& words) {
    Fetcher fetcher;
    fetcher.target = words.at(3);
    fetcher.request = ReadFile(words.at(4)).value();
    TCP connection(&fetcher, TlsOf(words, 6), !fetcher.target.empty());
    connection.Start(words.at(1), ToInt(words.at(2)));
    const std::string outcome = fetcher.Next().value_or("silence");
    connection.Close();
    OpenFile(words.at(5), OpenMode::Overwrite).WriteAll(fetcher.ReadBuffer());
    return outcome;
}

void Run() {
    NetworkMonitor monitor;
    const auto select = [&](const Words&) {
        std::string address, mac;
        return monitor.SelectAdapter(address, mac) ? address + " " + mac : "none";
    };
    const auto checkAfter = [&](const Words& words) {
        Clock::Advance(std::chrono::seconds(ToInt(words.at(1))));
        return std::array{"Down", "Changed", "Unchanged", "Lost"}.at(static_cast<size_t>(monitor.CheckNetwork()));
    };
    const std::map<std::string, std::function<std::string(const Words&)>> commands{
        {"resolve", Resolve},
        {"discover", Discover},
        {"options", Options},
        {"options-beside", OptionsBeside},
        {"fetch", Fetch},
        {"select", select},
        {"check-after", checkAfter},
        {"available", [](const Words&) { return NetworkCheck().IsNetworkAvailable() ? "yes" : "no"; }},
    };
    for (std::string line; std::getline(std::cin, line);) {
        const Words words = Split(line, '\t');
        std::cout << commands.at(words[0])(words) << std::endl;
        TcpSecurityContext::CleanUp();
    }
}

}  // namespace
}  // namespace ilumerio

int main() {
    ilumerio::Run();
}
