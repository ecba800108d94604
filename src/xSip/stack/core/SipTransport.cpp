#include "xSip/stack/core/SipTransport.h"

#include <utility>

#include "network/MaskSecrets.h"
#include "network/transport/TcpSockTimer.h"
#include "xSip/message/SipMessage.h"
#include "xSip/message/SipStreamFramer.h"
#include "xSip/stack/core/ResponseRoute.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

constexpr size_t kCipherBlock = 8;

TlsOptions TlsOf(const SipStackConfig& config) {
    if (config.transport != SipTransportKind::Tls) return {};
    return {.method = "TLSV1", .serverName = config.proxyName, .trustedCertificate = config.trustedCertificate};
}

/// What the SBC answers in the place of a peer that it cannot reach.
std::string BuildGone(const std::string& text) {
    SipMessage message(text);
    message.Parse();
    const bool answerable = message.IsRequest() && message.Method() != SipMethod::Ack;
    return answerable ? message.BuildEmptyResponse(sip_status::kGone) : "";
}

void LogReceived(std::string_view text, Endpoint source) {
    if (!IsLogging(LogModule::MessageDump)) return;
    Log(LogModule::MessageDump, "<<<<<<<< %s\n%s", source.ToString(), MaskSecrets(text));
}

}  // namespace

/// A connection to a server, with the framer that only it feeds.
class SipTransport::Stream final : private SockTimerListener, private DatagramSocketListener {
public:
    Stream(SipTransportListener& listener, const SipStackConfig& config)
        : m_Listener(listener),
          m_Path(PathOf(config)),
          // The main stream's thread also carries the alarm, so it outlives its connection.
          m_Socket(this, TlsOf(config), m_Path == SipPath::Main) {
        m_Socket.Bind(config.localAddress, config.localPort);
        m_Socket.Start(config.proxyAddress, config.proxyPort);
    }
    ~Stream() override { m_Socket.Stop(); }

    TcpSockTimer& Socket() { return m_Socket; }

private:
    void OnTimer(int) override { m_Listener.OnAlarm(); }
    void OnConnect(bool ok) override { m_Listener.OnConnect(ok); }
    void OnSocketError(SocketErrorCode code) override { m_Listener.OnSocketError(code, m_Path); }

    bool OnReceive(ByteView data, Endpoint from) override {
        m_Server = from;
        return m_Framer.AddData(AsText(data));
    }

    void OnDatagram(std::string_view message) override {
        LogReceived(message, m_Server);
        m_Listener.OnText({m_Path, std::string(message), m_Server});
    }

    SipTransportListener& m_Listener;
    const SipPath m_Path;
    Endpoint m_Server;
    SipStreamFramer m_Framer{this};
    TcpSockTimer m_Socket;
};

SipTransport::SipTransport(SipTransportListener& listener) : m_Listener(listener) {}

SipTransport::~SipTransport() {
    Close();
}

bool SipTransport::Open(const SipStackConfig& config, UdpSockTimer* udpSocket, SBC* sbc) {
    m_Sbc = sbc;
    if (sbc) sbc->SetRejectionBuilder(BuildGone);

    if (config.transport != SipTransportKind::Udp) {
        m_MainStream = std::make_unique<Stream>(m_Listener, config);
        m_Main = &m_MainStream->Socket();
        return true;
    }
    if (!udpSocket) {
        m_OwnSocket = std::make_unique<UdpSockTimer>();
        if (!m_OwnSocket->Bind(config.localAddress, config.localPort)) return false;
        m_OwnSocket->Start(config.proxyAddress, config.proxyPort);
    }
    m_Main = m_Udp = udpSocket ? udpSocket : m_OwnSocket.get();
    m_Udp->SetRemote(config.proxyAddress, config.proxyPort);
    m_Udp->SetListener(this);

    // A received message then wakes the queue's thread alone, instead of the socket's thread and then the queue's.
    // That thread may be idle already, and waiting without the socket.
    const std::lock_guard lock(m_IdleMutex);
    m_Borrowed = m_Udp;
    m_Borrowed->LendReading(true);
    WakeIdle();
    return true;
}

void SipTransport::OpenDialout(const SipStackConfig& config, Endpoint server) {
    if (!m_Main) return;
    m_DialoutStream.reset();
    m_DialoutByStream = config.transport != SipTransportKind::Udp;
    m_DialoutServer = server;
    if (m_DialoutByStream) m_DialoutStream = std::make_unique<Stream>(m_Listener, config);
}

void SipTransport::Close() {
    StopBorrowing();
    if (m_Main) {
        m_Main->Stop();
        m_Main->StopAllTimers();
        m_Main->SetListener(nullptr);
    }
    m_Main = m_Udp = nullptr;
    m_Sbc = nullptr;
    m_DialoutStream.reset();
    m_MainStream.reset();
    m_OwnSocket.reset();
}

void SipTransport::Send(SipPath path, const std::string& text, bool directOnly, uint16_t answerPort) {
    if (!m_Main) return;
    if (path == SipPath::Main && m_Udp && Sbc()) return Sbc()->SendMessage(directOnly, text, m_Udp);

    if (IsLogging(LogModule::Sip)) Log(LogModule::Sip, "Send direct SIP message: \n%s\n", MaskSecrets(text));
    if (path == SipPath::Dialout && m_DialoutStream) {
        m_DialoutStream->Socket().Send(text);
    } else if (path == SipPath::Dialout && m_Udp) {
        // Requests go to the server; answers to the port that its request asked for, at the server's address.
        Endpoint to = m_DialoutServer;
        if (const uint16_t port = answerPort != 0 ? answerPort : AnswerPort(text)) to.port = port;
        m_Udp->SendToAddress(to, AsBytes(text));
    } else {
        m_Main->Send(text);
    }
}

void SipTransport::SetAlarm(Clock::duration delay) {
    if (m_Main) m_Main->StartTimer(std::chrono::ceil<std::chrono::microseconds>(delay), false);
}

void SipTransport::WaitIdle() {
    std::unique_lock lock(m_IdleMutex);
    UdpSockTimer* const socket = m_Borrowed;
    // What came with or after the datagram handled last is read before the thread sleeps.
    if (socket && std::exchange(m_ReadOn, false)) {
        int received = 0;
        if (!socket->ReceiveLent(m_Received, UdpSockTimer::kDatagramsPerPass, &received)) {
            m_Borrowed = nullptr;
            return;
        }
        m_ReadOn = received == UdpSockTimer::kDatagramsPerPass;
        if (received != 0) return;
    }
    PollItem item{socket ? socket->Descriptor() : -1};
    lock.unlock();
    m_Idle.Wait({&item, 1});

    // `Close` may have come meanwhile. A datagram that wakes the thread is handled alone, so that its answers leave
    // before the read that most often finds nothing more.
    lock.lock();
    if (!item.readable || m_Borrowed != socket) return;
    if (!socket->ReceiveLent(m_Received, 1)) {
        m_Borrowed = nullptr;
    } else {
        m_ReadOn = true;
    }
}

void SipTransport::StopBorrowing() {
    const std::lock_guard lock(m_IdleMutex);
    if (m_Borrowed) m_Borrowed->LendReading(false);
    m_Borrowed = nullptr;
    WakeIdle();
}

uint16_t SipTransport::LocalPort(SipPath path) const {
    if (path == SipPath::Dialout && m_DialoutStream) return m_DialoutStream->Socket().LocalPort();
    return m_Main ? m_Main->LocalPort() : 0;
}

bool SipTransport::OnReceive(ByteView data, Endpoint from) {
    SBC* const sbc = m_Sbc;
    if (!sbc) return true;

    if (from.address == m_DialoutServer.load().address) {
        if (m_DialoutByStream) return true;
        LogReceived(AsText(data), from);
        m_Listener.OnText({SipPath::Dialout, WithReturnAddress(std::string(AsText(data)), from), from});
    } else if (!data.empty() && data.size() <= SBC::kMaxMessage && data.size() % kCipherBlock == 0) {
        if (auto text = sbc->DecodeMessage(data, from)) m_Listener.OnText({SipPath::Main, std::move(*text), from});
    }
    return true;
}

}  // namespace ilumerio::sip_stack
