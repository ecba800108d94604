#include "network/transport/UdpSockTimer.h"

#include <cerrno>
#include <vector>

#include "network/nat/Ports.h"
#include "platform/system/ThisThread.h"
#include "xUtil/Log.h"

namespace ilumerio {

UdpSockTimer::UdpSockTimer(SockTimerListener* listener, UdpSocket socket) : SockTimer(listener) {
    const Endpoint local = socket.LocalEndpoint();
    Adopt(std::move(socket), local.address == kAnyAddress ? "" : local.AddressText());
}

UdpSockTimer::~UdpSockTimer() {
    Stop();
}

bool UdpSockTimer::Open(const std::string& remoteHost, int remotePort, const std::string& localAddress,
                        const Reflector& reflector) {
    Ports ports(reflector);
    ports.Get(localAddress, true);
    m_Mapping = ports.Mapping();
    const bool bound = Adopt(ports.ReleaseSocket(), localAddress);
    return Start(remoteHost, remotePort) && bound;
}

bool UdpSockTimer::Start(const std::string& host, int port) {
    SetRemote(host, port);
    StartThread();
    return true;
}

bool UdpSockTimer::Bind(const std::string& address, int port) {
    const auto first = Endpoint::Parse(address, port);
    return first && !m_HasSocket && Adopt(BindFreePort(*first, 1), address);
}

bool UdpSockTimer::Adopt(UdpSocket socket, const std::string& address) {
    if (m_HasSocket) return false;
    SetLocal(address, socket.LocalEndpoint().port);
    if (!socket) return false;
    m_Socket = std::move(socket);
    m_HasSocket = true;
    Wake();
    return true;
}

bool UdpSockTimer::Send(std::string_view text) {
    return SendToAddress(m_Remote, AsBytes(text));
}

bool UdpSockTimer::SendTo(ByteView data, std::string_view address, int port) {
    return SendToAddress(Endpoint::From(address, port), data);
}

bool UdpSockTimer::SendToAddress(Endpoint destination, ByteView data) {
    if (IsLogging(LogModule::Udp)) {
        Log(LogModule::Udp, "UdpSockTimer: Sending packet of length %d to %s:%d.\n", data.size(),
            destination.AddressText(), destination.port);
    }
    return m_HasSocket && m_Socket.SendTo(data, destination);
}

bool UdpSockTimer::SendEach(std::span<const OutgoingDatagram> datagrams) {
    if (IsLogging(LogModule::Udp)) {
        for (const OutgoingDatagram& datagram : datagrams) {
            Log(LogModule::Udp, "UdpSockTimer: Sending packet of length %d to %s:%d.\n",
                datagram.header.size() + datagram.payload.size(), datagram.destination.AddressText(),
                datagram.destination.port);
        }
    }
    return m_HasSocket && m_Socket.SendEachTo(datagrams);
}

void UdpSockTimer::Run() {
    SetThisThreadName("UDP transport");
    SetPriorityTimeCritical();
    std::vector<uint8_t> buffer(kMaxDatagram);
    while (!IsStopping()) {
        RunTimers();
        PollItem socket{m_Lent ? -1 : Descriptor()};
        if (!WaitForWork(socket)) {
            Log(LogModule::Udp, "UdpSockTimer.cpp : select failure: %d\n", errno);
            break;
        }
        // No lock while the reading is lent: the borrower holds it through its reads, and the timers would wait.
        if (const int error = socket.readable || m_LentFailure ? ReceiveOwn(buffer) : 0) {
            Log(LogModule::Udp, "UdpSockTimer.cpp : recvfrom error: %d\n", error);
            break;
        }
    }
    if (SockTimerListener* const listener = Listener(); listener && !IsStopping())
        listener->OnSocketError(SocketErrorCode::Udp);
}

void UdpSockTimer::LendReading(bool lent) {
    const std::lock_guard lock(m_ReadMutex);
    m_Lent = lent;
    Wake();
}

bool UdpSockTimer::ReceiveLent(std::span<uint8_t> buffer, int most, int* received) {
    const std::lock_guard lock(m_ReadMutex);
    if (received) *received = 0;
    if (!m_Lent) return false;
    const int error = ReceiveWaiting(buffer, most, received);
    if (!error) return true;
    // The failure ends the socket's own thread, as when that thread reads.
    m_LentFailure = error;
    m_Lent = false;
    Wake();
    return false;
}

int UdpSockTimer::ReceiveOwn(std::span<uint8_t> buffer) {
    const std::lock_guard lock(m_ReadMutex);
    if (m_LentFailure) return m_LentFailure;
    return m_Lent ? 0 : ReceiveWaiting(buffer);
}

int UdpSockTimer::ReceiveWaiting(std::span<uint8_t> buffer, int most, int* received) {
    for (int count = 0; count < most && !IsStopping(); ++count) {
        const ReceivedDatagram datagram = m_Socket.Receive(buffer);
        if (datagram.status == IoStatus::WouldBlock) return 0;
        if (!datagram) return errno;
        if (IsLogging(LogModule::Udp)) {
            Log(LogModule::Udp, "UdpSockTimer: sReceived packet of length %d from %s:%d.\n", datagram.bytes.size(),
                datagram.sender.AddressText(), datagram.sender.port);
        }
        if (received) ++*received;
        if (SockTimerListener* const listener = Listener()) listener->OnReceive(datagram.bytes, datagram.sender);
    }
    return 0;
}

}  // namespace ilumerio
