#include "network/transport/TcpSockTimer.h"

#include <array>
#include <utility>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kSentTextLife{20};

}  // namespace

TcpSockTimer::TcpSockTimer(SockTimerListener* listener, TlsOptions tls, bool reconnect)
    : SockTimer(listener), m_Tls(std::move(tls)), m_Reconnect(reconnect) {}

TcpSockTimer::~TcpSockTimer() {
    Stop();
}

bool TcpSockTimer::Bind(const std::string& address, int port) {
    SetLocal(address, static_cast<uint16_t>(port));
    return true;
}

bool TcpSockTimer::Start(const std::string& host, int port) {
    m_Host = host;
    m_Port = port;
    m_Connected = true;
    StartThread();
    if (!Listener()) m_Attempted.Wait();
    return true;
}

bool TcpSockTimer::Send(std::string_view text) {
    const std::lock_guard lock(m_QueueMutex);
    m_Queue.emplace_back(text);
    Wake();
    return true;
}

void TcpSockTimer::Run() {
    SetThisThreadName("TCP transport");
    m_Connected = Connect();
    if (SockTimerListener* const listener = Listener(); listener && !IsStopping()) listener->OnConnect(m_Connected);
    m_Attempted.Set();
    if (m_Connected) Serve();
    m_Stream.Close();
    if (!m_Connected || !m_Reconnect) return;

    ReportUnsent();
    for (PollItem nothing; !IsStopping() && WaitForWork(nothing);)
        RunTimers();
}

bool TcpSockTimer::Connect() {
    // The timers run meanwhile, since one of them is the owner's limit for this very attempt.
    const auto wait = [this](PollItem& socket) {
        RunTimers();
        return WaitForWork(socket) && !IsStopping();
    };
    const auto local = Endpoint::Parse(LocalAddress(), 0);
    if (!local || m_Stream.Connect(m_Host, m_Port, wait, local->address) != ClientStream::ConnectResult::Connected)
        return false;
    SetLocal(LocalAddress(), m_Stream.GetSocket().LocalEndpoint().port);
    return !m_Tls.IsEnabled() || m_Stream.StartTls(m_Tls, wait);
}

void TcpSockTimer::Serve() {
    std::array<uint8_t, ClientStream::kReadSize> buffer;
    while (!IsStopping()) {
        RunTimers();
        if (!Write()) return;
        PollItem socket = m_Stream.ToPoll();
        if (!WaitForWork(socket)) return ReportError();
        if (socket.readable && !IsStopping() && !Read(buffer)) return;
    }
}

bool TcpSockTimer::Write() {
    do {
        if (!m_Stream.Flush()) {
            ReportError();
            return false;
        }
    } while (m_Stream.Unsent() == 0 && TakeNextText());
    return true;
}

bool TcpSockTimer::TakeNextText() {
    const std::lock_guard lock(m_QueueMutex);
    if (m_Queue.empty()) return false;
    m_Stream.Write(AsBytes(m_Queue.front()));
    if (m_Reconnect) m_Sent.push_back({std::move(m_Queue.front()), Clock::now()});
    m_Queue.pop_front();
    ForgetOldTexts();
    return true;
}

bool TcpSockTimer::Read(std::span<uint8_t> buffer) {
    const IoResult result = m_Stream.Read(buffer);
    if (result.status == IoStatus::WouldBlock) return true;
    if (!result) {
        ReportError();
        return false;
    }
    SockTimerListener* const listener = Listener();
    return !listener || listener->OnReceive(buffer.first(result.size), m_Stream.Remote());
}

void TcpSockTimer::ForgetOldTexts() {
    while (!m_Sent.empty() && Clock::now() - m_Sent.front().time > kSentTextLife)
        m_Sent.pop_front();
}

void TcpSockTimer::ReportError() {
    if (SockTimerListener* const listener = Listener(); listener && !IsStopping())
        listener->OnSocketError(m_Tls.IsEnabled() ? SocketErrorCode::Tls : SocketErrorCode::Tcp);
}

void TcpSockTimer::ReportUnsent() {
    std::vector<std::string> texts;
    {
        const std::lock_guard lock(m_QueueMutex);
        texts.assign(m_Queue.begin(), m_Queue.end());
        m_Queue.clear();
    }
    ForgetOldTexts();
    for (SentText& sent : std::exchange(m_Sent, {}))
        texts.push_back(std::move(sent.text));
    if (SockTimerListener* const listener = Listener(); listener && !IsStopping()) listener->OnUnsent(texts);
}

}  // namespace ilumerio
