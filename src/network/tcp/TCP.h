#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "network/tcp/ClientStream.h"
#include "network/tcp/ProtocolHandler.h"
#include "platform/system/Clock.h"
#include "xUtil/sync/CriticalSection.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// A client connection with its own thread, which reports to one `ProtocolHandler`. It never reconnects.
/// Lock order: the notifier lock, then the queue lock.
class TCP final : private Thread {
public:
    /// With `deferTls` the connection starts in the clear, for a proxy's sake, until `StartTls`.
    /// `tls.serverName` must then name the server behind the proxy.
    /// With `idleLimit`, a connection that is neither made nor moves a byte either way for that long, by `Clock`,
    /// fails as if the peer had gone: with `OnConnectFailed` before it is made or secured, else `OnSocketError`.
    explicit TCP(ProtocolHandler* notifier, TlsOptions tls = {}, bool deferTls = false,
                 std::optional<Clock::duration> idleLimit = {});

    /// Waits for the thread, so a notifier call must use `Release` instead.
    ~TCP() override;

    /// Once. `host` is a name or a dotted address. A dotted address is connected to at once on the caller's thread, and
    /// where that is made within the call, as on this machine and its links, what is queued in the clear leaves too,
    /// so that the peer works on it while the connection's thread wakes. Whatever fails is found and reported by that
    /// thread, as it would have been.
    void Start(const std::string& host, int port);

    /// Any thread may queue bytes, also before the connection is made. Large pieces that are moved in are sent from
    /// where they lie.
    bool Send(std::string bytes);

    /// The pieces one after the other.
    bool Send(std::vector<std::string> pieces);

    /// From within a notifier call. On failure it has called `OnConnectFailed`, and the connection ends.
    /// Bytes queued before it leave under TLS too.
    bool StartTls();

    /// Ends the connection from any thread, a notifier call included, without waiting for the connection's thread.
    /// It waits only for a notifier call in progress on another thread; none follows.
    static void Release(std::unique_ptr<TCP> connection);

    /// Ends the connection and waits for its thread.
    bool Close();

    /// -1 until the connection is made.
    int LocalPort() const { return m_LocalPort; }
    using Thread::IsCurrentThread;

private:
    void Stop() override;
    void Run() override;
    void BeginEarly();
    bool Connect();
    bool Handshake();
    void Serve();

    /// Moves what is queued to the stream.
    void TakeQueue();
    // These two return false when the connection is over. `full` tells whether the read filled `buffer`.
    bool WritePending();
    bool ReadData(std::span<uint8_t> buffer, bool& full);

    /// False when the connection is to end: it is stopping, or it has been idle too long. A wait of `patience`
    /// at most may end with nothing ready.
    bool Wait(PollItem& socket, std::optional<Clock::duration> patience = {});
    /// Has a wait in the clear go on until as many bytes have come as the notifier is sure of, up to a read's worth,
    /// unless `patient` is false. True when that is more than one.
    bool AwaitBytes(bool patient);
    void ReportError();
    void HandOverIfReleased();
    void Notify(void (ProtocolHandler::*report)(TCP&));

    const TlsOptions m_Tls;
    bool m_DeferTls;
    const std::optional<Clock::duration> m_IdleLimit;
    Clock::time_point m_LastProgress;  ///< Set by `Start`, then the thread's own.
    std::string m_Host;
    int m_Port = 0;
    std::atomic<int> m_LocalPort = -1;
    Poller m_Poller;
    ClientStream m_Stream;  ///< The thread's own.
    int m_LowWater = 1;     ///< The thread's own: the bytes that the socket's readiness waits for.

    CriticalSection m_NotifierLock;
    ProtocolHandler* m_Notifier;
    bool m_Running = false;
    std::unique_ptr<TCP> m_Released;  ///< Itself, from `Release` until the thread ends.

    std::mutex m_QueueMutex;
    std::vector<std::string> m_Queue;
};

}  // namespace ilumerio
