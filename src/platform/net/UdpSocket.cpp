#include "platform/net/UdpSocket.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/net/SocketAddress.h"

namespace ilumerio {
namespace {

iovec Part(std::span<const uint8_t> bytes) {
    return {const_cast<uint8_t*>(bytes.data()), bytes.size()};
}

/// Datagrams handed to the system in one call.
constexpr size_t kMaxAtOnce = 64;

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

bool UdpSocket::SendEach(std::span<const std::span<const uint8_t>> datagrams, Endpoint destination) const {
    if (!destination.IsSet()) return false;
    SocketAddress address(destination);
    std::array<iovec, kMaxAtOnce> parts;
    std::array<mmsghdr, kMaxAtOnce> messages;
    bool sent = true;
    while (!datagrams.empty()) {
        const size_t count = std::min(datagrams.size(), kMaxAtOnce);
        for (size_t i = 0; i < count; ++i) {
            parts[i] = Part(datagrams[i]);
            messages[i] = {
                .msg_hdr = {
                    .msg_name = address.Get(), .msg_namelen = address.Size(), .msg_iov = &parts[i], .msg_iovlen = 1}};
        }
        const int done = sendmmsg(Descriptor(), messages.data(), static_cast<unsigned>(count), 0);
        // The system stops at the first datagram it cannot send; that one is skipped, as a lone send would lose it.
        sent = sent && done > 0;
        datagrams = datagrams.subspan(done > 0 ? static_cast<size_t>(done) : 1);
    }
    return sent;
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

size_t UdpSocket::ReceiveEach(std::span<ReceivedDatagram> datagrams) const {
    std::array<iovec, kMaxAtOnce> parts;
    std::array<mmsghdr, kMaxAtOnce> messages;
    std::array<SocketAddress, kMaxAtOnce> senders;
    const size_t count = std::min(datagrams.size(), kMaxAtOnce);
    if (count == 0) return 0;
    for (;;) {
        for (size_t i = 0; i < count; ++i) {
            parts[i] = Part(datagrams[i].bytes);
            senders[i] = SocketAddress();
            messages[i] = {.msg_hdr = {.msg_name = senders[i].Get(),
                                       .msg_namelen = senders[i].Size(),
                                       .msg_iov = &parts[i],
                                       .msg_iovlen = 1}};
        }
        const int done = recvmmsg(Descriptor(), messages.data(), static_cast<unsigned>(count), 0, nullptr);
        if (done < 0 && !IsPassing(errno)) {
            datagrams.front().status = errno == EAGAIN ? IoStatus::WouldBlock : IoStatus::Failed;
            return 0;
        }
        size_t kept = 0;
        for (size_t i = 0; i < static_cast<size_t>(std::max(done, 0)); ++i) {
            if (messages[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
            const std::span<uint8_t> buffer = datagrams[i].bytes;
            datagrams[kept++] = {IoStatus::Ok, buffer.first(messages[i].msg_len), senders[i].ToEndpoint()};
        }
        if (kept > 0) return kept;
    }
}

}  // namespace ilumerio
