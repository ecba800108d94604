/*
 * Implements both stream windows as rings addressed by 64-bit stream positions that only grow,
 * reduced modulo the capacity at each access. The send window moves bytes from written to in
 * flight to acknowledged, and the receive window stores segments in any order but releases only
 * the part without a gap.
 */
#include "network/rudp/RudpWindow.h"

#include <algorithm>

namespace ilumerio {
namespace {

/// Far more than a real peer has in flight; it bounds what one-byte segments can cost.
constexpr size_t kMaxEarlySegments = 16384;

}  // namespace

// The span must not exceed the capacity. With a capacity of 262144, 10 bytes at position 262140
// are copied as 4 from the end and 6 from the start.
void RudpWindow::CopyOut(int64_t position, std::span<uint8_t> destination) const {
    const size_t offset = position % Capacity();
    const size_t first = std::min(destination.size(), Capacity() - offset);
    std::copy_n(m_Ring.begin() + offset, first, destination.begin());
    std::copy_n(m_Ring.begin(), destination.size() - first, destination.begin() + first);
}

void RudpWindow::CopyIn(int64_t position, ByteView source) {
    const size_t offset = position % Capacity();
    const size_t first = std::min(source.size(), Capacity() - offset);
    std::copy_n(source.begin(), first, m_Ring.begin() + offset);
    std::copy(source.begin() + first, source.end(), m_Ring.begin());
}

size_t RudpSendWindow::Write(ByteView bytes) {
    bytes = bytes.first(std::min(bytes.size(), FreeSpace()));
    CopyIn(m_End, bytes);
    m_End += std::ssize(bytes);
    return bytes.size();
}

// SendNewData holds several of these pointers while it takes more, so growing m_Segments at the
// back must not move its elements.
RudpSegment* RudpSendWindow::TakeSegment(size_t maxLength, int64_t limit) {
    const int64_t end = std::min({m_Next + static_cast<int64_t>(maxLength), limit, m_End});
    if (end <= m_Next) return nullptr;
    m_Segments.push_back({.position = m_Next, .length = static_cast<size_t>(end - m_Next)});
    m_Next = end;
    return &m_Segments.back();
}

void RudpSendWindow::AckTo(int64_t position) {
    while (!m_Segments.empty() && m_Segments.front().End() <= position)
        m_Segments.pop_front();
    if (!m_Segments.empty()) {
        RudpSegment& first = m_Segments.front();
        // The length comes first because End() depends on the old position: 1000 to 2400
        // acknowledged to 1700 leaves 700 bytes.
        first.length = first.End() - position;
        first.position = position;
    }
    // Copied for ProbePeerWindow, because moving the head lets Write reuse the byte's place.
    m_LastAcknowledged = m_Ring[(position - 1) % Capacity()];
    m_Head = position;
}

bool RudpReceiveWindow::Store(int64_t position, ByteView payload) {
    const int64_t end = position + std::ssize(payload);
    if (position < m_End || end - m_Head > static_cast<int64_t>(Capacity())) return false;
    // Only the nearest segment starting at or before this position can already hold its first
    // byte.
    if (const auto after = m_Early.upper_bound(position);
        after != m_Early.begin() && std::prev(after)->second > position) {
        return false;
    }
    // The segment that fills the gap is exempt, or a full map could never drain.
    if (position > m_End && m_Early.size() >= kMaxEarlySegments) return false;

    CopyIn(position, payload);
    m_Early[position] = end;
    for (auto next = m_Early.begin(); next != m_Early.end() && next->first <= m_End; next = m_Early.erase(next)) {
        // Stored segments may overlap, and a shorter one inside another must not pull the end
        // back.
        m_End = std::max(m_End, next->second);
    }
    return true;
}

size_t RudpReceiveWindow::Read(std::span<uint8_t> destination) {
    destination = destination.first(std::min(destination.size(), Available()));
    CopyOut(m_Head, destination);
    // This makes the room that Store measures from m_Head.
    m_Head += std::ssize(destination);
    return destination.size();
}

}  // namespace ilumerio
