/*
 * Holds what stream and datagram sockets share: creation, binding, options and a simple wait.
 * Derived classes pass a fresh descriptor to the constructor and then bind it, and a socket that
 * fails to bind ends up closed.
 */
#include "platform/net/Socket.h"

#include <cerrno>

#include "platform/net/Poller.h"
#include "platform/net/SocketAddress.h"

namespace ilumerio {

FileDescriptor Socket::Create(int type) {
    return FileDescriptor(socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

bool Socket::BindOrClose(Endpoint local) {
    SocketAddress address(local);
    // An unopened socket also takes the failure path, so callers need not check `Create` first.
    if (*this && bind(Descriptor(), address.Get(), address.Size()) == 0) return true;
    CloseKeepingError();
    return false;
}

void Socket::CloseKeepingError() {
    // Closing may itself change `errno`, which must still name the first failure.
    const int error = errno;
    Close();
    errno = error;
}

Endpoint Socket::LocalEndpoint() const {
    SocketAddress address;
    // On failure the address stays zeroed, which reads as the null endpoint.
    getsockname(Descriptor(), address.Get(), &address.Size());
    return address.ToEndpoint();
}

bool Socket::WaitReadable(std::chrono::nanoseconds timeout) const {
    PollItem item{Descriptor()};
    // A timeout is a successful wait too, so only `readable` tells the two apart.
    return Poller::WaitUninterrupted({&item, 1}, timeout) && item.readable;
}

bool Socket::SetReceiveBufferSize(int bytes) const {
    return SetOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

bool Socket::SetSendBufferSize(int bytes) const {
    return SetOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

bool Socket::SetReceiveLowWater(int bytes) const {
    return SetOption(SOL_SOCKET, SO_RCVLOWAT, bytes);
}

bool Socket::SetOption(int level, int name, int value) const {
    return setsockopt(Descriptor(), level, name, &value, sizeof value) == 0;
}

}  // namespace ilumerio
