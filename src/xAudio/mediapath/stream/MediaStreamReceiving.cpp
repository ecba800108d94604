/*
 * Takes datagrams from the transport's thread to whoever asks for frames. The prefix and the
 * header cipher come off first, then the payload type picks the path: loss reports go to the video
 * sender, while events and audio pass through SRTP. Audio also has its sequence checked before it
 * enters m_Playout, from which getFrame fills frames.
 */
#include "xAudio/mediapath/stream/MediaStream.h"

namespace ilumerio {

AudioStatus MediaStream::getFrame(AudioFrame& frame) {
    const std::lock_guard lock(m_Mutex);
    frame.type = m_ReceivePaused ? FrameType::None : FrameType::Audio;
    if (m_ReceivePaused) return AudioStatus::Ok;
    // The first request drops what had gathered; a paused receiver has returned above and does not
    // yet count as playing.
    if (!std::exchange(m_Playing, true)) m_Playout.Reset();
    m_Playout.Fill(frame.samples, TurnClock::now());
    return AudioStatus::Ok;
}

bool MediaStream::shedSurplusFrame() {
    const std::lock_guard lock(m_Mutex);
    if (m_ReceivePaused || !m_Playing) return false;
    return m_Playout.ShedSurplus(info().samplesPerFrame, TurnClock::now());
}

bool MediaStream::OnRxRtp(std::span<uint8_t> datagram) {
    // The offset given to subspan must lie within the datagram, so a shorter one is turned away
    // first.
    if (datagram.size() < m_Stream.protection.receivePrefixLength) return false;
    const std::span<uint8_t> bytes = datagram.subspan(m_Stream.protection.receivePrefixLength);

    std::unique_lock lock(m_Mutex);
    m_Protection.DecryptHeader(bytes);
    if (m_ReceivedTap) m_ReceivedTap->Forward(bytes);
    const auto packet = RtpPacket::Decode(bytes);
    if (!packet) return false;

    if (RateFeedbackReport::Matches(packet->header)) {
        // Reports travel without SRTP. Where SRTP keeps strangers out, a report could come from anyone, and must not
        // draw our audio to its sender.
        const bool vouchedFor = !m_Protection.AuthenticatesInbound();
        lock.unlock();  // The video sender may take its time, and the sound callback needs the lock.
        // Needs no lock: it uses only the constant m_Stream and m_FrameRate, which belongs to this
        // thread.
        OnLossReport(packet->payload);
        return vouchedFor;
    }
    const int type = packet->header.payloadType;
    if (type == m_Stream.codec.info.payloadType || type == m_Stream.rxEventPayloadType) return Receive(bytes);
    m_Rtcp.OnRxRtp(packet->header.sequence);  // Comfort noise and the like take numbers too.
    return false;
}

void MediaStream::OnLossReport(ByteView payload) {
    const auto report = RateFeedbackReport::Decode(payload);
    if (!report || !m_Stream.rateFeedback) return;
    CurrentVideoSender::With([&](VideoRateControl& video) { m_FrameRate.OnReport(*report, video); });
}

bool MediaStream::Receive(ByteView bytes) {
    // The earlier decoding saw the payload still under SRTP, so the packet is decoded again from
    // this copy once Unprotect has worked on it.
    m_Packet.assign(bytes.begin(), bytes.end());
    const auto packet = m_Protection.Unprotect(m_Packet) ? RtpPacket::Decode(m_Packet) : std::nullopt;
    if (!packet) return false;
    const RtpHeader header = packet->header;
    m_Rtcp.OnRxRtp(header.sequence);
    if (header.payloadType == m_Stream.rxEventPayloadType) {
        m_EventsIn.OnPayload(packet->payload);
        return true;
    }

    if (!m_Tracker) m_Tracker.emplace(header.sequence);
    const SeqTracker::Result order = m_Tracker->update(header.sequence);
    if (order.bad) return false;
    // The packet that reveals a restart is not queued itself, yet still counts as part of the
    // stream.
    if (order.restarted) {
        m_Playout.Reset();
    } else {
        m_Playout.Put(header.sequence, packet->WithoutPadding(), TurnClock::now());
        if (m_Arrivals && !m_ReceivePaused) m_Arrivals->notify();
    }
    // For a receive-only stream putFrame sends no reports, so incoming timestamps time them: at a
    // clock rate of 8000, one is due once they have moved on by 8000. This comes last because a
    // loss report overwrites m_Packet.
    if (m_Stream.direction == StreamDirection::Receive) SendRtcpIfDue(header.timestamp);
    return true;
}

void MediaStream::setArrivals(FrameArrivals* arrivals) {
    const std::lock_guard lock(m_Mutex);
    m_Arrivals = arrivals;
}

void MediaStream::OnRxRtcp(ByteView datagram) {
    const std::lock_guard lock(m_Mutex);
    m_Rtcp.OnRxRtcp(datagram);
}

void MediaStream::OnSourceChanged() {
    const std::lock_guard lock(m_Mutex);
    m_Playout.Reset();
}

}  // namespace ilumerio
