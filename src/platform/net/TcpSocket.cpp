/*
 * Opens, accepts and uses non-blocking TCP connections. Connecting and accepting both end in the
 * private constructor, which sets the common options. Reads and writes make one system call each
 * and translate its outcome through `ResultOf`, so the caller does the waiting and resumes partial
 * writes.
 */
#include "platform/net/TcpSocket.h"

#include <netinet/tcp.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/net/SocketAddress.h"

namespace ilumerio {
namespace {

IoResult ResultOf(ssize_t size) {
    if (size >= 0) return {IoStatus::Ok, static_cast<size_t>(size)};
    // Reads `errno`, so it must directly follow the system call. An interrupted call counts as
    // `WouldBlock`: the caller waits and tries again.
    return {errno == EAGAIN || errno == EINTR ? IoStatus::WouldBlock : IoStatus::Failed};
}

}  // namespace

TcpSocket::TcpSocket(FileDescriptor descriptor) : Socket(std::move(descriptor)) {
    // Setting options on no descriptor would overwrite the `errno` that says why there is none.
    if (!*this) return;
    SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(SOL_SOCKET, SO_KEEPALIVE, 1);
}

TcpSocket TcpSocket::BeginConnect(Endpoint remote, uint32_t localAddress) {
    TcpSocket socket(Create(SOCK_STREAM));
    // With port 0 the local address is fixed and the system picks the port.
    if (!socket || (localAddress != kAnyAddress && !socket.BindOrClose({localAddress, 0}))) return socket;
    SocketAddress address(remote);
    // `EINPROGRESS` is the usual answer of a non-blocking connect, not a failure.
    if (connect(socket.Descriptor(), address.Get(), address.Size()) != 0 && errno != EINPROGRESS)
        socket.CloseKeepingError();
    return socket;
}

int TcpSocket::ConnectError() const {
    int error = 0;
    socklen_t size = sizeof error;
    // `SO_ERROR` is also 0 while the connection is still being made, so the answer counts only
    // once the socket is writable.
    return getsockopt(Descriptor(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

bool TcpSocket::IsConnected() const {
    SocketAddress address;
    return getpeername(Descriptor(), address.Get(), &address.Size()) == 0;
}

Endpoint TcpSocket::RemoteEndpoint() const {
    SocketAddress address;
    getpeername(Descriptor(), address.Get(), &address.Size());
    return address.ToEndpoint();
}

IoResult TcpSocket::Read(std::span<uint8_t> buffer) const {
    const ssize_t size = recv(Descriptor(), buffer.data(), buffer.size(), 0);
    // `recv` returns 0 for an empty buffer as well, which must not pass for the end of the stream.
    return size == 0 && !buffer.empty() ? IoResult{IoStatus::Closed} : ResultOf(size);
}

IoResult TcpSocket::Write(std::span<const uint8_t> bytes) const {
    // Without this flag, writing to a broken connection would raise SIGPIPE; with it the call
    // fails with `EPIPE`.
    return ResultOf(send(Descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

IoResult TcpSocket::Write(std::span<const std::span<const uint8_t>> pieces) const {
    constexpr size_t kMostPieces = 64;
    std::array<iovec, kMostPieces> vectors;
    msghdr message{};
    message.msg_iov = vectors.data();
    // Pieces past the 64th wait for another call. Of 100 pieces of 10 bytes, at most 640 bytes go,
    // and `size` tells the caller where to resume.
    for (const auto piece : pieces.first(std::min(pieces.size(), kMostPieces))) {
        vectors[message.msg_iovlen++] = {const_cast<uint8_t*>(piece.data()), piece.size()};
    }
    return ResultOf(sendmsg(Descriptor(), &message, MSG_NOSIGNAL));
}

bool TcpSocket::SetKeepAlivePeriod(std::chrono::seconds period) const {
    // The keep-alive options take seconds, the user timeout milliseconds: a period of 30 gives 30,
    // 30 and 300000.
    const int seconds = static_cast<int>(period.count());
    // No probe leaves while data is unacknowledged, so that wait gets the same limit: ten periods.
    return SetOption(IPPROTO_TCP, TCP_KEEPIDLE, seconds) && SetOption(IPPROTO_TCP, TCP_KEEPINTVL, seconds) &&
           SetOption(IPPROTO_TCP, TCP_USER_TIMEOUT, 10 * seconds * 1000);
}

TcpListener TcpListener::Listen(Endpoint local) {
    TcpListener listener(Create(SOCK_STREAM));
    // A restarted server must not wait for its old connections to time out.
    listener.SetOption(SOL_SOCKET, SO_REUSEADDR, 1);
    // `BindOrClose` cleans up after itself, so only a failed `listen` is left to close here.
    if (listener.BindOrClose(local) && listen(listener.Descriptor(), SOMAXCONN) != 0) listener.CloseKeepingError();
    return listener;
}

TcpSocket TcpListener::Accept() const {
    // On Linux an accepted socket does not inherit the listener's flags, so they are asked for
    // again.
    return TcpSocket(FileDescriptor(accept4(Descriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)));
}

}  // namespace ilumerio
