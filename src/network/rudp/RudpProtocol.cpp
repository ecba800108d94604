#include <utility>

#include "network/rudp/RudpConnection.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectInterval = 500ms;
constexpr int kMaxConnectAttempts = 20;
constexpr auto kOpeningProbeInterval = 1s;
constexpr auto kProbeInterval = 10s;
constexpr auto kAckDelay = 25ms;
/// A full window is probed for as long as it stays full, at first after one time-out and then ever later, up to this.
constexpr auto kWindowProbeCeiling = 1s;
constexpr int kSegmentsPerAck = 2;
constexpr int kMinSendsBeforeGivingUp = 5;
constexpr auto kSilenceBeforeMoving = 15s;
/// Twelve probe ticks, at each of which a live peer sends at least an acknowledgement. Nothing else notices a peer
/// that vanished while nothing of ours was in flight: at a closed window, or while we only wait to receive.
constexpr auto kSilenceBeforeGivingUp = 2min;
constexpr size_t kDatagramsPerTurn = 32;
constexpr size_t kDatagramBufferSize = 8192;

/// A datagram that cannot be sent is as good as lost, and is repaired in the same way.
template <typename Outbox>
void SendEach(const UdpSocket& socket, const RudpCodec& codec, Outbox& outbox) {
    for (auto& [destination, datagrams] : outbox) {
        codec.Encipher(datagrams);
        const std::vector<ByteView> views(datagrams.begin(), datagrams.end());
        socket.SendEach(views, destination);
    }
}

}  // namespace

void RudpConnection::Run() {
    DatagramBatch batch(kDatagramsPerTurn, kDatagramBufferSize);
    std::array<std::optional<RudpPacket>, kDatagramsPerTurn> packets;
    Lock lock(m_Mutex);
    for (bool open = true; open;) {
        Clock::time_point deadline = m_SleepsUntil = RunTimers();
        SendOutbox(lock);
        // Another thread may have called meanwhile: a new deadline or a close woke the poller, and is seen here.
        deadline = std::min(deadline, m_SleepsUntil);
        open = m_State != RudpState::Closed;
        if (!open) {
            m_OutboxSent.wait(lock, [this] { return !m_SendingOutbox; });
            m_Socket = {};
        }
        const std::vector<RudpState> untold = std::exchange(m_UntoldStates, {});
        PollItem socket{m_Socket.Descriptor()};

        lock.unlock();
        for (const RudpState state : untold)
            m_Listener->OnStateChanged(state);
        const bool healthy = !open || m_Poller.WaitUntil({&socket, 1}, deadline);
        const IoStatus received = socket.readable ? m_Socket.ReceiveEach(batch) : IoStatus::WouldBlock;
        const std::span<const ReceivedDatagram> datagrams =
            received == IoStatus::Ok ? batch.Received() : std::span<const ReceivedDatagram>();
        // Deciphering needs nothing that the lock guards, and the reader can take what came before meanwhile.
        for (size_t i = 0; i < datagrams.size(); ++i)
            packets[i] = m_Codec.Decode(datagrams[i].bytes);
        lock.lock();

        m_SleepsUntil = {};
        if (!healthy || received == IoStatus::Failed) End(false);
        // What the turn sends goes to the system in one call at its end, in the order in which it was made.
        for (size_t i = 0; i < datagrams.size() && m_State != RudpState::Closed; ++i)
            if (packets[i]) OnReceive(*packets[i], datagrams[i].sender);
        // Once for all the acknowledgements of the turn: a lone acknowledgement makes room for two segments or so,
        // and segments are enciphered fastest several at a time.
        if (!datagrams.empty() && m_State == RudpState::Established) SendNewData();
        SendOutbox(lock, true);
    }
}

void RudpConnection::SetState(RudpState state) {
    m_State = state;
    if (m_Listener) m_UntoldStates.push_back(state);
    m_Changed.notify_all();
}

void RudpConnection::End(bool orderly) {
    if (m_State == RudpState::Closed) return;
    if (m_State == RudpState::Established) SendControl(RudpPacketType::Close);
    m_ClosedOrderly = orderly;
    SetState(RudpState::Closed);
    m_Poller.Wake();
}

void RudpConnection::WakeBy(Clock::time_point deadline) {
    if (deadline >= m_SleepsUntil) return;
    m_SleepsUntil = deadline;
    m_Poller.Wake();
}

Clock::time_point RudpConnection::RunTimers() {
    if (m_State == RudpState::Closed) return kNever;
    const Clock::time_point now = Clock::now();
    const bool established = m_State == RudpState::Established;
    const Clock::time_point silenceEnds = established ? m_PeerHeardAt + kSilenceBeforeGivingUp : kNever;
    if (now >= silenceEnds) {
        End(false);
        return kNever;
    }
    if (now >= m_ConnectDue) {
        m_ConnectDue = now + kConnectInterval;
        m_ConnectAttempts++ < kMaxConnectAttempts ? SendControl(RudpPacketType::Connect) : End(false);
    }
    if (now >= m_ProbeDue) {
        m_ProbeDue = now + (established ? kProbeInterval : kOpeningProbeInterval);
        SendControl(RudpPacketType::Probe);
        // A relayed probe does not reach the peer, which would otherwise hear nothing from a receiver that waits.
        if (established) m_AckDue = now;
    }
    if (now >= m_AckDue) SendControl(RudpPacketType::Data);
    if (established && now >= m_WindowProbeDue) ProbePeerWindow(now);
    if (established && now >= m_WindowUpdateDue) RepeatWindowUpdate(now);
    return std::min(
        {Retransmit(now), m_ConnectDue, m_ProbeDue, m_AckDue, m_WindowProbeDue, m_WindowUpdateDue, silenceEnds});
}

bool RudpConnection::PeerWindowClosed() const {
    return m_State == RudpState::Established && m_Sent.InFlightBytes() == 0 && m_Sent.UnsentBytes() > 0 &&
           m_PeerLimit <= m_Sent.NextPosition();
}

void RudpConnection::ProbePeerWindow(Clock::time_point now) {
    if (!PeerWindowClosed()) {
        m_WindowProbeDue = kNever;
        return;
    }
    // The last byte the peer acknowledged: it drops it as one it holds, and answers with its window, which may have
    // opened in an update that was lost.
    const uint8_t byte = m_Sent.LastAcknowledgedByte();
    RudpPacket probe{.position = static_cast<uint32_t>(m_Sent.NextPosition() - 1), .payload = {&byte, 1}};
    Send({&probe, 1});
    const int doublings = std::min(m_WindowProbes++, 8);
    m_WindowProbeDue = now + std::min<Clock::duration>(m_Congestion.Timeout() * (1 << doublings), kWindowProbeCeiling);
}

void RudpConnection::RepeatWindowUpdate(Clock::time_point now) {
    SendControl(RudpPacketType::Data);
    // Until data comes: a peer with nothing more to send never answers, and the keep-alive then takes over.
    const Clock::duration wait = m_Congestion.Timeout() * (1 << std::min(++m_WindowUpdates, 8));
    m_WindowUpdateDue = wait < kProbeInterval ? now + wait : kNever;
}

Clock::time_point RudpConnection::Retransmit(Clock::time_point now) {
    Clock::time_point next = kNever;
    const RudpSegment* previous = nullptr;
    for (RudpSegment& segment : m_Sent.InFlight()) {
        if (now >= segment.deadline) {
            // One burst of losses backs off once: at its first segment.
            if (!previous || previous->sendCount != segment.sendCount + 1) m_Congestion.BackOff();
            if (segment.sendCount >= kMinSendsBeforeGivingUp && m_Congestion.HasBackedOffFully()) {
                End(false);
                break;
            }
            RudpSegment* const late = &segment;
            SendSegments({&late, 1});
        }
        next = std::min(next, segment.deadline);
        previous = &segment;
    }
    return next;
}

void RudpConnection::OnReceive(const RudpPacket& packet, Endpoint from) {
    if (!AcceptSender(from)) return;
    const bool established = m_State == RudpState::Established;
    switch (packet.type) {
    case RudpPacketType::Data:
    case RudpPacketType::Probe:
        if (!established) break;
        OnAcknowledgement(packet);
        if (packet.type == RudpPacketType::Data && !packet.payload.empty()) OnPayload(packet);
        if (m_UnacknowledgedSegments > 0) OweAcknowledgement(m_UnacknowledgedSegments >= kSegmentsPerAck);
        break;
    case RudpPacketType::Connect:
        // A repeated one means that our answer was lost.
        if (m_State != RudpState::Accepting && !(established && m_Received.ReadPosition() == 0)) break;
        SetState(RudpState::Established);
        OnAcknowledgement(packet);
        SendControl(RudpPacketType::ConnectAck);
        break;
    case RudpPacketType::ConnectAck:
        if (m_State != RudpState::Connecting) break;
        SetState(RudpState::Established);
        OnAcknowledgement(packet);
        m_ConnectDue = kNever;
        break;
    case RudpPacketType::Close:
        End(true);
        break;
    }
}

bool RudpConnection::AcceptSender(Endpoint from) {
    const Clock::time_point now = Clock::now();
    // Everything comes from the relay, which only ever sends us our peer's datagrams.
    if (!m_Settings.prefix.empty()) {
        m_PeerHeardAt = now;
        return true;
    }
    // Without a key anybody can make a valid datagram, so another machine is followed only after a silence.
    const bool guarded = m_State == RudpState::Established && m_Settings.key.empty();
    if (guarded && from.address != m_Peer.address && now - m_PeerHeardAt < kSilenceBeforeMoving) return false;
    m_Peer = from;
    m_PeerHeardAt = now;
    return true;
}

void RudpConnection::OnAcknowledgement(const RudpPacket& packet) {
    const int64_t position = m_Sent.AbsoluteOf(packet.acknowledgement);
    // A peer never takes room back, so a lower limit comes from a datagram that was overtaken.
    if (position + packet.freeSpace > m_PeerLimit) {
        m_PeerLimit = position + packet.freeSpace;
        m_WindowProbeDue = kNever;
    }
    if (!m_Sent.IsNewAck(position)) return;

    m_Congestion.OnNewAck();
    const Clock::time_point now = Clock::now();
    for (const RudpSegment& segment : m_Sent.InFlight()) {
        if (segment.End() > position) break;
        if (segment.sendCount == 1)
            m_Congestion.OnRoundTrip(std::chrono::ceil<RudpCongestion::Duration>(now - segment.sentAt));
    }
    m_Sent.AckTo(position);
}

void RudpConnection::OnPayload(const RudpPacket& packet) {
    m_Received.Store(m_Received.AbsoluteOf(packet.position), packet.payload);
    ++m_UnacknowledgedSegments;
    // The peer has heard of the room we made.
    m_WindowUpdateDue = kNever;
}

bool RudpConnection::SendNewData() {
    std::array<RudpSegment*, kSegmentsAtOnce> segments;
    for (size_t count = 0, sent = 0;; sent += count, count = 0) {
        while (count < segments.size() && m_Sent.InFlight().size() < m_Congestion.Allowance()) {
            RudpSegment* segment = m_Sent.TakeSegment(RudpPacket::kMaxPayload, m_PeerLimit);
            if (!segment) break;
            segments[count++] = segment;
        }
        if (count == 0) {
            if (m_WindowProbeDue == kNever && PeerWindowClosed()) {
                m_WindowProbes = 0;
                m_WindowProbeDue = Clock::now() + m_Congestion.Timeout();
                WakeBy(m_WindowProbeDue);
            }
            return sent > 0;
        }
        SendSegments(std::span(segments).first(count));
        WakeBy(segments.front()->deadline);
    }
}

void RudpConnection::SendSegments(std::span<RudpSegment* const> segments) {
    std::array<std::array<uint8_t, RudpPacket::kMaxPayload>, kSegmentsAtOnce> payloads;
    std::array<RudpPacket, kSegmentsAtOnce> packets;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::span payload(payloads[i].data(), segments[i]->length);
        m_Sent.CopyOut(segments[i]->position, payload);
        packets[i] = {.position = static_cast<uint32_t>(segments[i]->position), .payload = payload};
    }
    Send(std::span(packets).first(segments.size()));
    for (RudpSegment* segment : segments) {
        ++segment->sendCount;
        segment->sentAt = Clock::now();
        segment->deadline = segment->sentAt + m_Congestion.Timeout();
    }
}

void RudpConnection::Send(std::span<RudpPacket> packets) {
    for (RudpPacket& packet : packets) {
        packet.acknowledgement = static_cast<uint32_t>(m_Received.AckPosition());
        packet.freeSpace = static_cast<uint32_t>(m_Received.FreeSpace());
    }
    const bool probe = packets.front().type == RudpPacketType::Probe;
    const Endpoint destination = probe ? m_ProbeAddress.value_or(m_Peer) : m_Peer;
    std::vector<Bytes> datagrams = m_Codec.FrameEach(packets);
    if (m_Outbox.empty() || m_Outbox.back().destination != destination) m_Outbox.push_back({destination, {}});
    std::vector<Bytes>& waiting = m_Outbox.back().datagrams;
    std::move(datagrams.begin(), datagrams.end(), std::back_inserter(waiting));
    if (probe) return;
    m_AckDue = kNever;
    m_UnacknowledgedSegments = 0;
    m_ReadPositionTold = m_Received.ReadPosition();
    // A peer that was told of a full window sends nothing more until it hears of room, so that news is repeated.
    const bool full = m_Received.FreeSpace() == 0;
    if (m_WindowToldFull && !full) {
        m_WindowUpdates = 0;
        m_WindowUpdateDue = Clock::now() + m_Congestion.Timeout();
        WakeBy(m_WindowUpdateDue);
    }
    m_WindowToldFull = full;
}

void RudpConnection::SendOutbox(Lock& lock, bool wakeWaiters) {
    // A woken thread that finds the lock held would only wait again: the waiters are told once it is let go.
    if (m_SendingOutbox) {
        if (!wakeWaiters) return;
        lock.unlock();
        m_Changed.notify_all();
        lock.lock();
        return;
    }
    m_SendingOutbox = true;
    // Whatever other threads make meanwhile waits, and goes next.
    while (!m_Outbox.empty() || wakeWaiters) {
        std::vector<Outgoing> outbox = std::exchange(m_Outbox, {});
        lock.unlock();
        // Before the sends, so that a writer can fill the room and a reader take the bytes meanwhile.
        if (std::exchange(wakeWaiters, false)) m_Changed.notify_all();
        SendEach(m_Socket, m_Codec, outbox);
        lock.lock();
    }
    m_SendingOutbox = false;
    m_OutboxSent.notify_all();
}

void RudpConnection::OweAcknowledgement(bool urgent) {
    if (!urgent) {
        m_AckDue = std::min(m_AckDue, Clock::now() + kAckDelay);
        WakeBy(m_AckDue);
        return;
    }
    // Data of ours, where there is room for it, carries the acknowledgement.
    if (!SendNewData()) SendControl(RudpPacketType::Data);
}

}  // namespace ilumerio
