#include "network/rudp/RudpConnection.h"

#include <algorithm>
#include <utility>

#include "platform/system/ThisThread.h"

// What the owner calls. The protocol itself is in RudpProtocol.cpp.
namespace ilumerio {
namespace {

constexpr std::chrono::milliseconds kFirstProbeDelay{100};

std::optional<Endpoint> Resolve(const std::string& host, int port) {
    const auto address = host.empty() ? std::nullopt : ResolveHost(host);
    if (!address) return std::nullopt;
    return Endpoint{*address, static_cast<uint16_t>(port)};
}

}  // namespace

RudpConnection::RudpConnection(RudpSettings settings, RudpStateListener* listener)
    : m_Settings(std::move(settings)),
      m_Listener(listener),
      m_Codec(m_Settings),
      m_Sent(m_Settings.windowSize),
      m_Received(m_Settings.windowSize) {}

RudpConnection::~RudpConnection() {
    Close();
}

bool RudpConnection::Start(RudpState state) {
    const auto peer = Resolve(m_Settings.peerHost, m_Settings.peerPort);
    const auto probeAddress = Resolve(m_Settings.probeHost, m_Settings.probePort);

    Lock lock(m_Mutex);
    if (m_State != RudpState::Open || !peer) return false;
    m_Peer = *peer;
    m_ProbeAddress = probeAddress;
    m_Socket = UdpSocket::Bind(Endpoint::From(m_Settings.localAddress, m_Settings.localPort));
    // From another port it can still work: the peer answers to wherever our datagrams come from.
    if (!m_Socket) m_Socket = UdpSocket::Bind({});
    if (!m_Socket) return false;
    m_Socket.SetReceiveBufferSize(static_cast<int>(m_Settings.windowSize));
    m_Socket.SetSendBufferSize(static_cast<int>(m_Settings.windowSize));

    SetState(state);
    m_ProbeDue = Clock::now() + kFirstProbeDelay;
    if (state == RudpState::Connecting) {
        m_ConnectDue = Clock::now();
    } else {
        SendControl(RudpPacketType::Probe);
        SendOutbox(lock);
    }
    m_Thread = std::jthread([this] {
        SetThisThreadName("Reliable UDP");
        Run();
    });

    if (!m_Settings.blocking) return true;
    m_Changed.wait(lock, [&] { return m_State != state; });
    // A peer that has said all it had to say may have closed already.
    return m_State == RudpState::Established || Readable() > 0;
}

bool RudpConnection::Close() {
    Lock lock(m_Mutex);
    m_ClosedHere = true;
    if (m_State == RudpState::Closed) return false;
    End(true);
    SendOutbox(lock);
    return true;
}

int RudpConnection::Write(ByteView bytes) {
    Lock lock(m_Mutex);
    m_Changed.wait(lock, [&] { return m_State != RudpState::Established || bytes.empty() || m_Sent.FreeSpace() > 0; });
    if (m_State != RudpState::Established) return -1;
    const size_t count = m_Sent.Write(bytes);
    SendNewData();
    SendOutbox(lock);
    return static_cast<int>(count);
}

bool RudpConnection::WriteAll(ByteView bytes) {
    do {
        const int count = Write(bytes);
        if (count < 0) return false;
        bytes = bytes.subspan(count);
    } while (!bytes.empty());
    return true;
}

int RudpConnection::Read(std::span<uint8_t> buffer) {
    Lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_State != RudpState::Established || Readable() > 0; });
    if (Readable() == 0) return -1;
    const size_t count = m_Received.Read(buffer);
    const size_t freed = m_Received.ReadPosition() - m_ReadPositionTold;
    if (m_State == RudpState::Established) OweAcknowledgement(freed > m_Received.Capacity() / 4);
    SendOutbox(lock);
    return static_cast<int>(count);
}

bool RudpConnection::ReadAll(std::span<uint8_t> buffer) {
    while (!buffer.empty()) {
        const int count = Read(buffer);
        if (count < 0) return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

size_t RudpConnection::Peek(std::span<uint8_t> buffer) const {
    const Lock lock(m_Mutex);
    buffer = buffer.first(std::min(buffer.size(), m_Received.Available()));
    m_Received.CopyOut(m_Received.ReadPosition(), buffer);
    return buffer.size();
}

bool RudpConnection::WaitAvailable(size_t count) {
    Lock lock(m_Mutex);
    const auto enough = [&] { return Readable() >= std::min(count, m_Received.Capacity()); };
    m_Changed.wait(lock, [&] { return m_State != RudpState::Established || enough(); });
    return enough() && !m_ClosedHere;
}

bool RudpConnection::WaitAllAcked(std::chrono::milliseconds timeout) {
    Lock lock(m_Mutex);
    const auto acknowledged = [this] { return m_Sent.FreeSpace() == m_Sent.Capacity(); };
    m_Changed.wait_for(lock, timeout, [&] { return m_State != RudpState::Established || acknowledged(); });
    return acknowledged();
}

RudpState RudpConnection::State() const {
    const Lock lock(m_Mutex);
    return m_State;
}

bool RudpConnection::ClosedOrderly() const {
    const Lock lock(m_Mutex);
    return m_ClosedOrderly;
}

size_t RudpConnection::Available() const {
    const Lock lock(m_Mutex);
    return Readable();
}

size_t RudpConnection::InFlightBytes() const {
    const Lock lock(m_Mutex);
    return m_Sent.InFlightBytes();
}

size_t RudpConnection::UnsentBytes() const {
    const Lock lock(m_Mutex);
    return m_Sent.UnsentBytes();
}

}  // namespace ilumerio
