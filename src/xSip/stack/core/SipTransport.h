#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "model/SipStackConfig.h"
#include "network/transport/UdpSockTimer.h"
#include "platform/net/Poller.h"
#include "xSBC/SBC.h"

namespace ilumerio::sip_stack {

/// Which of the two accounts a message belongs to, and so which way it travels.
enum class SipPath { Main, Dialout };

inline SipPath PathOf(const SipStackConfig& account) {
    return account.dialoutActive ? SipPath::Dialout : SipPath::Main;
}

struct ReceivedText {
    SipPath path = SipPath::Main;
    std::string text;
    Endpoint source;
};

/// Called on the sockets' threads, which the stack joins under its lock, and on the stack's queue thread while it waits
/// in `SipTransport::WaitIdle`: these may only queue.
class SipTransportListener {
public:
    virtual ~SipTransportListener() = default;

    virtual void OnText(ReceivedText received) = 0;
    virtual void OnAlarm() = 0;
    virtual void OnConnect(bool ok) = 0;
    virtual void OnSocketError(SocketErrorCode code, SipPath path) = 0;
};

/// The stack's sockets: the main one, UDP or TLS, and a stream to the dial-out server where that is not reached by UDP.
/// Used under the stack's lock. Before `Open` and after `Close` it sends nothing.
class SipTransport final : private SockTimerListener {
public:
    explicit SipTransport(SipTransportListener& listener);
    ~SipTransport() override;

    /// Borrows `udpSocket` and `sbc`, either of which may be null.
    bool Open(const SipStackConfig& config, UdpSockTimer* udpSocket, SBC* sbc);

    /// Replaces the dial-out server. `OnConnect` follows when it is reached over a stream.
    void OpenDialout(const SipStackConfig& config, Endpoint server);

    /// Ends the sockets' threads.
    void Close();

    /// The main path leads through the SBC when there is one. With `directOnly` no copy goes through the relay.
    /// `answerPort`, where the sender knows it, is that of `AnswerPort` for the text, which is otherwise read from it.
    void Send(SipPath path, const std::string& text, bool directOnly = false, uint16_t answerPort = 0);
    void SetAlarm(Clock::duration delay);

    /// For the stack's queue thread while its queue is empty, with no lock held: sleeps until a datagram comes on the
    /// main UDP socket, which then reaches the listener on this thread, or until `WakeIdle`. Any other socket's thread
    /// reads its own data, and queues them.
    void WaitIdle();
    void WakeIdle() const { m_Idle.Wake(); }

    SBC* Sbc() const { return m_Sbc; }
    std::string LocalAddress() const { return m_Main ? m_Main->LocalAddress() : ""; }
    uint16_t LocalPort(SipPath path = SipPath::Main) const;

private:
    class Stream;

    void OnTimer(int) override { m_Listener.OnAlarm(); }
    bool OnReceive(ByteView data, Endpoint from) override;
    void OnSocketError(SocketErrorCode code) override { m_Listener.OnSocketError(code, SipPath::Main); }

    /// Ends `WaitIdle` and stops reading the socket.
    void StopBorrowing();

    SipTransportListener& m_Listener;
    std::unique_ptr<UdpSockTimer> m_OwnSocket;
    std::unique_ptr<Stream> m_MainStream;
    std::unique_ptr<Stream> m_DialoutStream;
    SockTimer* m_Main = nullptr;
    UdpSockTimer* m_Udp = nullptr;  ///< The main socket, unless that is a stream.

    Poller m_Idle;
    std::mutex m_IdleMutex;
    UdpSockTimer* m_Borrowed = nullptr;  ///< The main socket while the queue's thread reads it, under `m_IdleMutex`.
    bool m_ReadOn = false;               ///< Whether more may wait on it, under `m_IdleMutex`.
    std::vector<uint8_t> m_Received = std::vector<uint8_t>(UdpSockTimer::kMaxDatagram);

    // The socket's thread reads these.
    std::atomic<SBC*> m_Sbc = nullptr;
    std::atomic<Endpoint> m_DialoutServer;
    std::atomic<bool> m_DialoutByStream = false;
};

}  // namespace ilumerio::sip_stack
