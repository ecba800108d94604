#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "network/rudp/RudpCongestion.h"
#include "network/rudp/RudpPacket.h"
#include "network/rudp/RudpWindow.h"
#include "platform/net/Poller.h"
#include "platform/net/UdpSocket.h"

namespace ilumerio {

enum class RudpState { Closed = 0, Open = 1, Connecting = 2, Accepting = 3, Established = 4 };

class RudpStateListener {
public:
    virtual ~RudpStateListener() = default;

    /// On the connection's thread, with no lock held. `Closed` is the last call, and the destructor waits for it.
    virtual void OnStateChanged(RudpState state) = 0;
};

/// A reliable byte stream in each direction between two peers, over a UDP socket and a thread of its own.
/// Any thread may call, and closing ends every wait. A connection is used once. Once established, it fails when the
/// peer has been silent for two minutes, although a live one sends something at every probe tick.
class RudpConnection {
public:
    explicit RudpConnection(RudpSettings settings, RudpStateListener* listener = nullptr);

    /// Closes, and waits for the thread. No other call may be in progress.
    ~RudpConnection();

    /// Gives up after 10 seconds.
    bool Connect() { return Start(RudpState::Connecting); }

    /// Waits without a time limit.
    bool Accept() { return Start(RudpState::Accepting); }

    /// Tells the peer and does not wait: what has not been acknowledged may be lost. False when closed already.
    bool Close();

    /// Waits for room and takes what fits; -1 once the connection is closed.
    int Write(ByteView bytes);
    bool WriteAll(ByteView bytes);

    /// Waits for at least one byte. What arrived before the peer closed or failed can still be read; then -1.
    int Read(std::span<uint8_t> buffer);
    bool ReadAll(std::span<uint8_t> buffer);

    /// Copies what waits to be read, without taking it, also after `Close`: what the peer said before the end.
    size_t Peek(std::span<uint8_t> buffer) const;

    /// Waits until `count` bytes can be read, or as many as the window holds. False when they never will.
    bool WaitAvailable(size_t count);

    /// True when everything written has been acknowledged in time.
    bool WaitAllAcked(std::chrono::milliseconds timeout = std::chrono::hours(24));

    RudpState State() const;

    /// By `Close` at either end, and not by a failure.
    bool ClosedOrderly() const;

    size_t Available() const;
    size_t InFlightBytes() const;
    size_t UnsentBytes() const;
    const std::string& GetLocalAddress() const { return m_Settings.localAddress; }

private:
    using Lock = std::unique_lock<std::mutex>;
    static constexpr Clock::time_point kNever = Clock::time_point::max();
    /// New segments are made and enciphered this many at a time.
    static constexpr size_t kSegmentsAtOnce = 16;

    bool Start(RudpState state);
    void Run();

    // The rest runs under the lock.
    void SetState(RudpState state);
    void End(bool orderly);
    void WakeBy(Clock::time_point deadline);
    size_t Readable() const { return m_ClosedHere ? 0 : m_Received.Available(); }

    /// Returns when the next one is due.
    Clock::time_point RunTimers();
    Clock::time_point Retransmit(Clock::time_point now);
    /// The peer's window is full and nothing of ours is in flight, so no acknowledgement is on its way.
    bool PeerWindowClosed() const;
    void ProbePeerWindow(Clock::time_point now);
    void RepeatWindowUpdate(Clock::time_point now);

    /// With a packet that the socket thread has deciphered without the lock.
    void OnReceive(const RudpPacket& packet, Endpoint from);
    bool AcceptSender(Endpoint from);
    void OnAcknowledgement(const RudpPacket& packet);
    void OnPayload(const RudpPacket& packet);

    /// Whether any went out.
    bool SendNewData();
    void SendSegments(std::span<RudpSegment* const> segments);
    void SendControl(RudpPacketType type) {
        RudpPacket packet{.type = type};
        Send({&packet, 1});
    }
    /// All of one type. They wait in the outbox, in clear, until the caller's `SendOutbox`.
    void Send(std::span<RudpPacket> packets);
    /// By every thread that may have put datagrams in the outbox, before it waits or returns: it enciphers and sends
    /// them without the lock, so that the other threads go on meanwhile. One thread at a time takes the outbox, so
    /// datagrams leave in the order they were made; while one does, the others leave theirs to it. `wakeWaiters`
    /// tells the threads that wait for a change, once the lock is let go.
    void SendOutbox(Lock& lock, bool wakeWaiters = false);
    void OweAcknowledgement(bool urgent);

    const RudpSettings m_Settings;
    RudpStateListener* const m_Listener;
    Poller m_Poller;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    RudpState m_State = RudpState::Open;
    std::vector<RudpState> m_UntoldStates;
    bool m_ClosedOrderly = false;
    bool m_ClosedHere = false;

    UdpSocket m_Socket;
    RudpCodec m_Codec;
    struct Outgoing {
        Endpoint destination;
        std::vector<Bytes> datagrams;
    };
    std::vector<Outgoing> m_Outbox;
    bool m_SendingOutbox = false;
    std::condition_variable m_OutboxSent;  ///< The socket is closed only once no thread is sending.
    Endpoint m_Peer;
    std::optional<Endpoint> m_ProbeAddress;
    Clock::time_point m_PeerHeardAt;  ///< The last datagram that passed `AcceptSender`.

    RudpSendWindow m_Sent;
    RudpCongestion m_Congestion;
    int64_t m_PeerLimit = 0;  ///< The peer has room for the stream up to here.
    Clock::time_point m_WindowProbeDue = kNever;
    int m_WindowProbes = 0;

    RudpReceiveWindow m_Received;
    int m_UnacknowledgedSegments = 0;
    int64_t m_ReadPositionTold = 0;
    bool m_WindowToldFull = false;
    Clock::time_point m_WindowUpdateDue = kNever;
    int m_WindowUpdates = 0;

    int m_ConnectAttempts = 0;
    Clock::time_point m_ConnectDue = kNever;
    Clock::time_point m_ProbeDue = kNever;
    Clock::time_point m_AckDue = kNever;
    Clock::time_point m_SleepsUntil;

    std::jthread m_Thread;
};

}  // namespace ilumerio
