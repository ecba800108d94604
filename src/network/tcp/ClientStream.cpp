#include "network/tcp/ClientStream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <utility>

#include "xSSL/TcpSecurityContext.h"

namespace ilumerio {
namespace {

constexpr size_t kMostPiecesAWrite = 16;

}  // namespace

ClientStream::ClientStream() = default;
ClientStream::~ClientStream() = default;

ClientStream::ConnectResult ClientStream::Connect(const std::string& host, int port, const Waiter& wait,
                                                  uint32_t localAddress) {
    ConnectResult result = ConnectResult::Connected;
    switch (std::exchange(m_Begun, Begun::No)) {
    case Begun::Connected:
        return result;
    case Begun::No:
        if (!Begin(host, ResolveHost(host), port, localAddress, result)) return result;
        break;
    case Begun::Pending:
        break;
    }
    for (PollItem socket{.descriptor = m_Socket.Descriptor(), .wantRead = false, .wantWrite = true}; !socket.writable;)
        if (!wait(socket)) return ConnectResult::GivenUp;
    errno = m_Socket.ConnectError();
    return errno == 0 ? ConnectResult::Connected : ConnectResult::Failed;
}

bool ClientStream::BeginConnect(const std::string& host, int port, uint32_t localAddress) {
    ConnectResult result = ConnectResult::Connected;
    const auto address = ParseIPv4(host);
    if (!address || !Begin(host, address, port, localAddress, result)) {
        Close();
        return false;
    }
    m_Begun = m_Socket.IsConnected() ? Begun::Connected : Begun::Pending;
    return true;
}

bool ClientStream::Begin(const std::string& host, std::optional<uint32_t> address, int port, uint32_t localAddress,
                         ConnectResult& result) {
    Close();
    if (!address) {
        result = ConnectResult::UnknownHost;
        return false;
    }
    if (port <= 0 || port > std::numeric_limits<uint16_t>::max()) {
        errno = EINVAL;
        result = ConnectResult::Failed;
        return false;
    }
    m_Host = host;
    m_Remote = {*address, static_cast<uint16_t>(port)};
    m_Socket = TcpSocket::BeginConnect(m_Remote, localAddress);
    result = ConnectResult::Failed;
    return static_cast<bool>(m_Socket);
}

bool ClientStream::StartTls(TlsOptions options, const Waiter& wait) {
    const auto waitFor = [&](bool room) {
        PollItem socket{.descriptor = m_Socket.Descriptor(), .wantRead = !room, .wantWrite = room};
        return wait(socket);
    };
    while (Unsent() > 0)
        if (!Flush() || (Unsent() > 0 && !waitFor(true))) return false;

    if (options.serverName.empty()) options.serverName = m_Host;
    // Kept even when it fails, so that nothing leaves in the clear afterwards.
    m_Tls = std::make_unique<TcpSecurityContext>();
    if (!m_Tls->Init(options)) return false;
    m_Tls->SetFd(m_Socket.Descriptor());
    for (int result = m_Tls->Connect(); result <= 0; result = m_Tls->Connect()) {
        const int code = m_Tls->GetError(result);
        const bool wantsRoom = code == TcpSecurityContext::kWantWrite;
        if ((!wantsRoom && code != TcpSecurityContext::kWantRead) || !waitFor(wantsRoom)) return false;
    }
    return true;
}

IoResult ClientStream::Read(std::span<uint8_t> buffer) {
    return m_Tls ? TlsResult(m_Tls->Read(buffer)) : m_Socket.Read(buffer);
}

bool ClientStream::Flush() {
    while (Unsent() > 0) {
        const IoResult result = WriteSome();
        if (!result) return result.status == IoStatus::WouldBlock;
        m_Output.Consume(result.size);
    }
    return true;
}

IoResult ClientStream::WriteSome() {
    if (!m_Tls) {
        std::array<ByteView, kMostPiecesAWrite> pieces;
        return m_Socket.Write(m_Output.Views(pieces));
    }
    if (m_RecordInFlight == 0) m_RecordInFlight = std::min(m_Output.Front().size(), kReadSize);
    const IoResult result = TlsResult(m_Tls->Write(m_Output.Front().first(m_RecordInFlight)));
    if (result) m_RecordInFlight = 0;
    return result;
}

IoResult ClientStream::TlsResult(int result) const {
    if (result > 0) return {IoStatus::Ok, static_cast<size_t>(result)};
    switch (m_Tls->GetError(result)) {
    case TcpSecurityContext::kWantRead:
    case TcpSecurityContext::kWantWrite:
        return {IoStatus::WouldBlock};
    case TcpSecurityContext::kClosed:
        return {IoStatus::Closed};
    default:
        return {IoStatus::Failed};
    }
}

PollItem ClientStream::ToPoll() const {
    return {.descriptor = m_Socket.Descriptor(), .wantWrite = Unsent() > 0};
}

void ClientStream::Close() {
    m_Tls.reset();
    m_Socket.Close();
    m_Output = {};
    m_RecordInFlight = 0;
    m_Begun = Begun::No;
}

}  // namespace ilumerio
