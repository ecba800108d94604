#pragma once

#include <mutex>

#include "network/nat/ReflectorClient.h"
#include "network/transport/SockTimer.h"
#include "platform/net/UdpSocket.h"

namespace ilumerio {

/// The UDP transport of the SIP stack and of reliable UDP. It owns its socket. Without a listener it drops what comes.
class UdpSockTimer final : public SockTimer {
public:
    /// The most that a UDP datagram can carry.
    static constexpr size_t kMaxDatagram = 65'535;
    /// The timers get their turn after this many datagrams in a row.
    static constexpr int kDatagramsPerPass = 32;

    /// Takes a bound socket, or gets one later through `Open` or `Bind`.
    explicit UdpSockTimer(SockTimerListener* listener = nullptr, UdpSocket socket = {});
    ~UdpSockTimer() override;

    /// Binds a free port, asks the reflector for its public address (up to 4 s) and starts.
    /// False when no port could be bound; the thread then runs all the same, for the timers.
    bool Open(const std::string& remoteHost, int remotePort, const std::string& localAddress,
              const Reflector& reflector);

    /// `host` is a dotted address, or empty.
    bool Start(const std::string& host, int port) override;

    /// Takes the first free one of 100 ports from `port` on, else any. Before or after `Start`; false when bound
    /// already.
    bool Bind(const std::string& address, int port) override;

    /// To the default destination.
    bool Send(std::string_view text) override;
    bool SendTo(ByteView data, std::string_view address, int port);
    bool SendToAddress(Endpoint destination, ByteView data);
    /// Each to its own destination, in their order, as many calls of `SendToAddress` would send them but with fewer
    /// calls to the system.
    bool SendEach(std::span<const OutgoingDatagram> datagrams);

    void SetRemote(std::string_view address, int port) { SetRemoteAddress(Endpoint::From(address, port)); }
    void SetRemoteAddress(Endpoint destination) { m_Remote = destination; }
    Endpoint RemoteAddress() const { return m_Remote; }

    /// Lets another thread read the socket, one that waits on `Descriptor` among its own work and calls `ReceiveLent`
    /// when it is readable, so that a datagram reaches the listener without waking a second thread. The timers stay
    /// on the socket's own thread. Once this returns, that thread no longer reads the socket, or reads it again.
    /// Not from the listener's `OnReceive`, which runs under the read lock.
    void LendReading(bool lent);

    /// On the borrowing thread: hands the waiting datagrams to the listener, in order, at most `most` of them, and
    /// counts them in `received`. False when the reading is not lent, or when the socket has failed: the socket's own
    /// thread then reports the failure and ends, as when it reads itself.
    bool ReceiveLent(std::span<uint8_t> buffer, int most = kDatagramsPerPass, int* received = nullptr);
    int Descriptor() const { return m_HasSocket ? m_Socket.Descriptor() : -1; }

    // What `Open` learned. The address is "0.0.0.0" when the reflector did not answer.
    const std::string& PublicAddress() const { return m_Mapping.address; }
    uint16_t PublicPort() const { return m_Mapping.port; }
    int NatType() const { return m_Mapping.natType; }

private:
    void Run() override;

    /// On the socket's own thread, unless the reading is lent. The error number of a failed read, or 0.
    int ReceiveOwn(std::span<uint8_t> buffer);

    /// The error number when the socket has failed, or 0. Under `m_ReadMutex`.
    int ReceiveWaiting(std::span<uint8_t> buffer, int most = kDatagramsPerPass, int* received = nullptr);
    bool Adopt(UdpSocket socket, const std::string& address);

    UdpSocket m_Socket;  ///< Written once, before `m_HasSocket` is set.
    std::atomic<bool> m_HasSocket = false;
    std::atomic<Endpoint> m_Remote;

    /// Held while a thread reads, so that the datagrams reach the listener in the order they came.
    std::mutex m_ReadMutex;
    std::atomic<bool> m_Lent = false;
    std::atomic<int> m_LentFailure = 0;  ///< How the borrower's read failed. Written under `m_ReadMutex`.
    PublicMapping m_Mapping;
};

}  // namespace ilumerio
