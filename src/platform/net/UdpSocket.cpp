#include "platform/net/UdpSocket.h"

#include <fcntl.h>

#include <array>
#include <cerrno>

#include "platform/net/SocketAddress.h"

namespace ilumerio {
namespace {

iovec Part(std::span<const uint8_t> bytes) {
    return {const_cast<uint8_t*>(bytes.data()), bytes.size()};
}

bool IsPassing(int error) {
    return error == EINTR || error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH;
}

}  // namespace

UdpSocket UdpSocket::Bind(Endpoint local) {
    UdpSocket socket(Create(SOCK_DGRAM));
    socket.BindOrClose(local);
    return socket;
}

UdpSocket UdpSocket::Duplicate() const {
    return UdpSocket(FileDescriptor(fcntl(Descriptor(), F_DUPFD_CLOEXEC, 0)));
}

bool UdpSocket::SendTo(std::span<const uint8_t> header, std::span<const uint8_t> payload, Endpoint destination) const {
    // The system would take the "any" address for this machine.
    if (!destination.IsSet()) return false;
    SocketAddress address(destination);
    if (header.empty())
        return sendto(Descriptor(), payload.data(), payload.size(), 0, address.Get(), address.Size()) >= 0;
    std::array parts{Part(header), Part(payload)};
    const msghdr message{
        .msg_name = address.Get(), .msg_namelen = address.Size(), .msg_iov = parts.data(), .msg_iovlen = parts.size()};
    return sendmsg(Descriptor(), &message, 0) >= 0;
}

ReceivedDatagram UdpSocket::Receive(std::span<uint8_t> buffer) const {
    for (;;) {
        SocketAddress sender;
        const ssize_t size =
            recvfrom(Descriptor(), buffer.data(), buffer.size(), MSG_TRUNC, sender.Get(), &sender.Size());
        if (size < 0 && !IsPassing(errno)) return {errno == EAGAIN ? IoStatus::WouldBlock : IoStatus::Failed};
        if (size >= 0 && static_cast<size_t>(size) <= buffer.size())
            return {IoStatus::Ok, buffer.first(static_cast<size_t>(size)), sender.ToEndpoint()};
    }
}

}  // namespace ilumerio
