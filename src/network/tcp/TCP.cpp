#include "network/tcp/TCP.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <utility>

#include "platform/system/ThisThread.h"
#include "platform/system/TimerService.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// How long bytes may wait below the low water before they are taken all the same.
constexpr auto kLowWaterPatience = std::chrono::milliseconds(20);

}  // namespace

TCP::TCP(ProtocolHandler* notifier, TlsOptions tls, bool deferTls, std::optional<Clock::duration> idleLimit)
    : Thread(Kind::Spare), m_Tls(std::move(tls)), m_DeferTls(deferTls), m_IdleLimit(idleLimit), m_Notifier(notifier) {
    Log(LogModule::Tcp, "TCP::TCP [%s :%p]", m_Tls.method, this);
}

TCP::~TCP() {
    Log(LogModule::Tcp, "TCP::~TCP [%p]", this);
    Close();
}

void TCP::Start(const std::string& host, int port) {
    // Without the notifier lock: no thread runs yet, and the caller may hold a lock that its notifier takes.
    m_Host = host;
    m_Port = port;
    m_Running = true;
    // Idleness counts from before any byte leaves, and to a dotted address the first may leave on this thread.
    m_LastProgress = Clock::now();
    BeginEarly();
    Thread::Start();
}

void TCP::BeginEarly() {
    // Before the thread starts, which then finds the stream as if it had begun it itself.
    if (!m_Stream.BeginConnect(m_Host, m_Port) || (m_Tls.IsEnabled() && !m_DeferTls) || !m_Stream.IsConnected()) return;
    TakeQueue();
    // A failure stays with the socket, and the thread's next write finds it.
    m_Stream.Flush();
}

bool TCP::Send(std::string bytes) {
    std::vector<std::string> pieces;
    pieces.push_back(std::move(bytes));
    return Send(std::move(pieces));
}

bool TCP::Send(std::vector<std::string> pieces) {
    const std::lock_guard lock(m_QueueMutex);
    if (m_Queue.empty()) {
        m_Queue.swap(pieces);
    } else {
        std::ranges::move(pieces, std::back_inserter(m_Queue));
    }
    m_Poller.Wake();
    return true;
}

bool TCP::StartTls() {
    if (!m_Tls.IsEnabled() || !std::exchange(m_DeferTls, false) || Handshake()) return true;
    Notify(&ProtocolHandler::OnConnectFailed);
    Stop();
    return false;
}

void TCP::Release(std::unique_ptr<TCP> connection) {
    if (!connection) return;
    TCP& self = *connection;
    // First, since a notifier call may be waiting in a handshake.
    self.Stop();
    const AutoLock lock(self.m_NotifierLock);
    self.m_Notifier = nullptr;
    if (self.m_Running) self.m_Released = std::move(connection);
}

bool TCP::Close() {
    Stop();
    Join();
    return true;
}

void TCP::Stop() {
    Thread::Stop();
    m_Poller.Wake();
}

void TCP::Run() {
    SetThisThreadName("TCP");
    Log(LogModule::Tcp, "Tcp:: Doing first time Connect.\n");
    if (Connect()) {
        Notify(&ProtocolHandler::OnConnected);
        Log(LogModule::Tcp, "Tcp:: Connected for the first time.\n");
        Serve();
    } else {
        Notify(&ProtocolHandler::OnConnectFailed);
    }
    m_Stream.Close();
    Log(LogModule::Tcp, "TCP::Returning.");
    HandOverIfReleased();
}

void TCP::HandOverIfReleased() {
    std::shared_ptr<TCP> self;
    {
        const AutoLock lock(m_NotifierLock);
        m_Running = false;
        self = std::move(m_Released);
    }
    // A thread cannot join itself, so the timer thread destroys the connection.
    if (self) TimerService::Instance().Start(Clock::now(), [self = std::move(self)] {});
}

bool TCP::Connect() {
    switch (m_Stream.Connect(m_Host, m_Port, [this](PollItem& socket) { return Wait(socket); })) {
    case ClientStream::ConnectResult::Connected:
        m_LocalPort = m_Stream.GetSocket().LocalEndpoint().port;
        return !m_Tls.IsEnabled() || m_DeferTls || Handshake();
    case ClientStream::ConnectResult::GivenUp:
        Log(LogModule::Tcp, "TCP::Connect -- Stopped or timed out, so failing.");
        return false;
    case ClientStream::ConnectResult::UnknownHost:
        Log(LogModule::Tcp, "TCP::tcp_connect -- Couldnt get IP for %s.", m_Host);
        break;
    case ClientStream::ConnectResult::Failed:
        Log(LogModule::Tcp, "TCP::tcp_connect -- Received socket error on connect: %d.\n", errno);
        break;
    }
    Log(LogModule::Tcp, "TCP::Connect -- tcp_connect failed.");
    return false;
}

bool TCP::Handshake() {
    if (!m_Stream.StartTls(m_Tls, [this](PollItem& socket) { return Wait(socket); })) {
        Log(LogModule::Tcp, "TCP::Connect():- SSL Security Context Connect failed.\n");
        return false;
    }
    Log(LogModule::Tcp, "TCP:Connect():- After Secure Connect. Good. SSL Security Context Connected. \n");
    return true;
}

void TCP::Serve() {
    std::array<uint8_t, ClientStream::kPlainReadSize> buffer;
    // A read that fills the buffer has likely left more behind, which is taken without a wait. A wait for a read's
    // worth spares a wake-up for each piece that the peer's sending comes in. Once such a wait has run out, as with a
    // slow server or a stalled one, the next waits end at the first byte, each piece waking the thread once, until
    // the peer fills a read again.
    for (bool full = false, patient = true; !IsStopping() && WritePending();) {
        PollItem socket = m_Stream.ToPoll();
        if (full) {
            socket.readable = true;
        } else {
            const bool waitsForMore = AwaitBytes(patient);
            if (!Wait(socket, waitsForMore ? std::optional(kLowWaterPatience) : std::nullopt)) return ReportError();
            if (waitsForMore && !socket.readable && !socket.writable) patient = false;
        }
        // Cut to size at each read, since a notifier call may start TLS, whose reads end at a record.
        if (socket.readable && !ReadData(std::span(buffer).first(m_Stream.ReadSize()), full)) return;
        patient = patient || full;
    }
}

void TCP::TakeQueue() {
    const std::lock_guard lock(m_QueueMutex);
    if (!m_Queue.empty()) {
        size_t size = 0;
        for (const std::string& piece : m_Queue)
            size += piece.size();
        // One line for what was queued, however many pieces it came in.
        Log(LogModule::Tcp, "Tcp::Run -- Going to write %d bytes of data.", size);
    }
    for (std::string& piece : m_Queue)
        m_Stream.Write(std::move(piece));
    m_Queue.clear();
}

bool TCP::WritePending() {
    TakeQueue();
    // Taken before the bytes leave, so that the peer cannot see them before the time from which idleness counts.
    const Clock::time_point start = Clock::now();
    const size_t unsent = m_Stream.Unsent();
    if (!m_Stream.Flush()) {
        ReportError();
        return false;
    }
    if (m_Stream.Unsent() < unsent) m_LastProgress = start;
    return true;
}

bool TCP::ReadData(std::span<uint8_t> buffer, bool& full) {
    const IoResult result = m_Stream.Read(buffer);
    full = result && result.size == buffer.size();
    if (result.status == IoStatus::WouldBlock) return true;
    if (result.status == IoStatus::Failed) {
        ReportError();
        return false;
    }
    m_LastProgress = Clock::now();  // Also for a read that followed a full one, which no wait saw.
    const bool closed = result.status == IoStatus::Closed;
    const AutoLock lock(m_NotifierLock);
    if (!m_Notifier || IsStopping()) return !closed;
    Log(LogModule::Tcp, "TCP: Passing message of length %d to notifier", result.size);
    return m_Notifier->OnData(*this, AsText(buffer.first(result.size)), closed) && !closed;
}

bool TCP::AwaitBytes(bool patient) {
    size_t awaited = 1;
    if (patient && m_Stream.ReadSize() == ClientStream::kPlainReadSize) {
        const AutoLock lock(m_NotifierLock);
        if (m_Notifier) awaited = std::clamp<size_t>(m_Notifier->BytesAwaited(), 1, ClientStream::kPlainReadSize);
    }
    const int lowWater = static_cast<int>(awaited);
    // Where the system will not, every wait ends at the first byte, as it did. A low water beyond what a fresh
    // connection's receive buffer holds also holds the peer's window to it until the buffer grows with the pace, so
    // that the peer sends about a read's worth at a time. Capped to leave the window free, the buffer grew to megabytes
    // after one read; capped or not set at all, a body of 4 MiB took twice as long on a busy machine.
    if (lowWater != m_LowWater && m_Stream.GetSocket().SetReceiveLowWater(lowWater)) m_LowWater = lowWater;
    return m_LowWater > 1;
}

bool TCP::Wait(PollItem& socket, std::optional<Clock::duration> patience) {
    const Clock::time_point deadline = m_IdleLimit ? m_LastProgress + *m_IdleLimit : Clock::time_point::max();
    if (IsStopping()) return false;
    if (Clock::now() >= deadline) {
        Log(LogModule::Tcp, "TCP: Nothing moved for %d s, so failing.",
            std::chrono::duration_cast<std::chrono::seconds>(*m_IdleLimit).count());
        return false;
    }
    if (!m_Poller.WaitUntil({&socket, 1}, patience ? std::min(deadline, Clock::now() + *patience) : deadline))
        return false;
    // Readiness is progress: bytes have arrived, or the peer has taken some of ours, or the connection is made.
    if (socket.readable || socket.writable) m_LastProgress = Clock::now();
    return !IsStopping();
}

void TCP::ReportError() {
    if (!IsStopping()) Log(LogModule::Tcp, "TCP: Socket Error");
    Notify(&ProtocolHandler::OnSocketError);
}

void TCP::Notify(void (ProtocolHandler::*report)(TCP&)) {
    const AutoLock lock(m_NotifierLock);
    if (m_Notifier && !IsStopping()) (m_Notifier->*report)(*this);
}

}  // namespace ilumerio
