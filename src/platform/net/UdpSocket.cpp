#include "platform/net/UdpSocket.h"

#include <fcntl.h>
#include <netinet/udp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/net/SocketAddress.h"

namespace ilumerio {
namespace {

iovec Part(std::span<const uint8_t> bytes) {
    return {const_cast<uint8_t*>(bytes.data()), bytes.size()};
}

/// What the system cuts one send into: at most this many datagrams, of at most so many bytes together.
constexpr size_t kMaxSegments = 64;
constexpr size_t kMaxSegmentedSize = 65000;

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

bool UdpSocket::SendEach(std::span<const ByteView> datagrams, Endpoint destination) const {
    bool sent = true;
    while (!datagrams.empty()) {
        // Those of the first one's size, and then one that is not longer.
        const size_t size = datagrams.front().size();
        size_t count = 1, total = size;
        while (count < std::min(datagrams.size(), kMaxSegments) && datagrams[count - 1].size() == size &&
               datagrams[count].size() <= size && total + datagrams[count].size() <= kMaxSegmentedSize) {
            total += datagrams[count++].size();
        }
        const bool segmented = count > 1 && !m_SegmentingFails && SendSegmented(datagrams.first(count), destination);
        for (const ByteView datagram : datagrams.first(segmented ? 0 : count))
            sent = SendTo(datagram, destination) && sent;
        datagrams = datagrams.subspan(count);
    }
    return sent;
}

/// One send that the system cuts into the datagrams: all but the last of the same size. The datagrams on the wire are
/// as if sent one by one, but the way through the system is taken once.
bool UdpSocket::SendSegmented(std::span<const ByteView> datagrams, Endpoint destination) const {
    if (!destination.IsSet()) return false;
    SocketAddress address(destination);
    std::array<iovec, kMaxSegments> parts;
    std::ranges::transform(datagrams, parts.begin(), Part);
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(uint16_t))> control{};
    msghdr message{.msg_name = address.Get(),
                   .msg_namelen = address.Size(),
                   .msg_iov = parts.data(),
                   .msg_iovlen = datagrams.size(),
                   .msg_control = control.data(),
                   .msg_controllen = control.size()};
    cmsghdr* const header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_UDP;
    header->cmsg_type = UDP_SEGMENT;
    header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    const auto size = static_cast<uint16_t>(datagrams.front().size());
    std::memcpy(CMSG_DATA(header), &size, sizeof size);
    if (sendmsg(Descriptor(), &message, 0) >= 0) return true;
    // An older system, or a way out that cannot cut, takes them one by one from now on.
    m_SegmentingFails =
        errno == EIO || errno == EINVAL || errno == ENOPROTOOPT || errno == EOPNOTSUPP || errno == EMSGSIZE;
    return false;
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
