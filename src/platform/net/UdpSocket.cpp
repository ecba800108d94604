#include "platform/net/UdpSocket.h"

#include <fcntl.h>
#include <netinet/udp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "platform/net/SocketAddress.h"

namespace ilumerio {
namespace {

iovec Part(std::span<const uint8_t> bytes) {
    return {const_cast<uint8_t*>(bytes.data()), bytes.size()};
}

/// Datagrams handed to the system in one call.
constexpr size_t kMaxAtOnce = 64;

/// Datagrams that the system cuts from one message.
constexpr size_t kMaxSegments = 64;
constexpr size_t kMaxSegmentedBytes = 65000;

/// How many of the first datagrams go as one message: all of one size, but for a last one that may be shorter.
size_t RunOfOneSize(std::span<const std::span<const uint8_t>> datagrams) {
    const size_t size = datagrams.front().size();
    size_t run = 1;
    for (size_t total = size; size > 0 && run < std::min(datagrams.size(), kMaxSegments); ++run) {
        const size_t next = datagrams[run].size();
        total += next;
        if (next == 0 || next > size || total > kMaxSegmentedBytes || datagrams[run - 1].size() != size) break;
    }
    return run;
}

/// The control message that has the system cut a message into datagrams of this size.
class SegmentSize {
public:
    void Attach(msghdr& message, size_t size) {
        message.msg_control = m_Space.data();
        message.msg_controllen = m_Space.size();
        cmsghdr* const header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_UDP;
        header->cmsg_type = UDP_SEGMENT;
        header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
        const auto value = static_cast<uint16_t>(size);
        std::memcpy(CMSG_DATA(header), &value, sizeof value);
    }

private:
    alignas(cmsghdr) std::array<uint8_t, CMSG_SPACE(sizeof(uint16_t))> m_Space;
};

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
    std::array<SegmentSize, kMaxAtOnce> sizes;
    std::array<size_t, kMaxAtOnce> runs;
    bool sent = true;
    while (!datagrams.empty()) {
        const std::span<const std::span<const uint8_t>> batch = datagrams.first(std::min(datagrams.size(), kMaxAtOnce));
        size_t count = 0;
        for (size_t taken = 0; taken < batch.size(); taken += runs[count++]) {
            runs[count] = RunOfOneSize(batch.subspan(taken));
            for (size_t i = taken; i < taken + runs[count]; ++i)
                parts[i] = Part(batch[i]);
            messages[count] = {.msg_hdr = {.msg_name = address.Get(),
                                           .msg_namelen = address.Size(),
                                           .msg_iov = &parts[taken],
                                           .msg_iovlen = runs[count]}};
            if (runs[count] > 1) sizes[count].Attach(messages[count].msg_hdr, batch[taken].size());
        }
        const int result = sendmmsg(Descriptor(), messages.data(), static_cast<unsigned>(count), 0);
        const size_t done = result > 0 ? static_cast<size_t>(result) : 0;
        size_t passed = std::accumulate(runs.begin(), runs.begin() + static_cast<ptrdiff_t>(done), size_t{0});
        // The system stops at the first message that it cannot send, and says why only when that one was the first:
        // the next call starts there. A run that the path cannot take whole goes as datagrams of their own; any other
        // message is skipped, as a lone send would lose it.
        if (done == 0) {
            const bool whole = runs[0] > 1 && (errno == EIO || errno == EINVAL || errno == EOPNOTSUPP);
            sent = whole && sent;
            for (size_t i = 0; whole && i < runs[0]; ++i)
                sent = sendto(Descriptor(), batch[i].data(), batch[i].size(), 0, address.Get(), address.Size()) >= 0 &&
                       sent;
            passed = runs[0];
        }
        datagrams = datagrams.subspan(passed);
    }
    return sent;
}

bool UdpSocket::SendEachTo(std::span<const OutgoingDatagram> datagrams) const {
    std::array<SocketAddress, kMaxAtOnce> addresses;
    std::array<std::array<iovec, 2>, kMaxAtOnce> parts;
    std::array<mmsghdr, kMaxAtOnce> messages;
    bool sent = true;
    while (!datagrams.empty()) {
        // The system would take the "any" address for this machine: such a datagram does not leave.
        if (!datagrams.front().destination.IsSet()) {
            sent = false;
            datagrams = datagrams.subspan(1);
            continue;
        }
        size_t count = 0;
        for (; count < std::min(datagrams.size(), kMaxAtOnce) && datagrams[count].destination.IsSet(); ++count) {
            const OutgoingDatagram& datagram = datagrams[count];
            addresses[count] = SocketAddress(datagram.destination);
            size_t partCount = 0;
            for (const std::span<const uint8_t> part : {datagram.header, datagram.payload})
                if (!part.empty()) parts[count][partCount++] = Part(part);
            messages[count] = {.msg_hdr = {.msg_name = addresses[count].Get(),
                                           .msg_namelen = addresses[count].Size(),
                                           .msg_iov = parts[count].data(),
                                           .msg_iovlen = partCount}};
        }
        const int result = sendmmsg(Descriptor(), messages.data(), static_cast<unsigned>(count), 0);
        if (result < 0 && errno == EINTR) continue;
        // The system stops at the first datagram that it cannot send, and says why only when that one was the first:
        // the next call starts with it, and one refused as the first of a call is dropped, as a lone send drops it.
        const size_t done = result > 0 ? static_cast<size_t>(result) : 1;
        sent = sent && result > 0;
        datagrams = datagrams.subspan(done);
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

IoStatus UdpSocket::ReceiveEach(DatagramBatch& batch) const {
    const size_t count = batch.Capacity();
    std::array<SocketAddress, DatagramBatch::kMaxCount> senders;
    std::array<iovec, DatagramBatch::kMaxCount> parts;
    std::array<mmsghdr, DatagramBatch::kMaxCount> messages;
    for (size_t i = 0; i < count; ++i) {
        parts[i] = {&batch.m_Buffer[i * batch.m_Longest], batch.m_Longest};
        messages[i] = {
            .msg_hdr = {
                .msg_name = senders[i].Get(), .msg_namelen = senders[i].Size(), .msg_iov = &parts[i], .msg_iovlen = 1}};
    }
    batch.m_Received.clear();
    batch.m_Taken = 0;
    int taken = 0;
    while ((taken = recvmmsg(Descriptor(), messages.data(), static_cast<unsigned>(count), 0, nullptr)) < 0) {
        if (!IsPassing(errno)) return errno == EAGAIN ? IoStatus::WouldBlock : IoStatus::Failed;
    }
    batch.m_Taken = static_cast<size_t>(taken);
    for (size_t i = 0; i < batch.m_Taken; ++i) {
        if (messages[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
        const auto bytes = std::span(batch.m_Buffer).subspan(i * batch.m_Longest, messages[i].msg_len);
        batch.m_Received.push_back({IoStatus::Ok, bytes, senders[i].ToEndpoint()});
    }
    return IoStatus::Ok;
}

}  // namespace ilumerio
