#include "xVideo/filters/StreamOutFilter.h"

#include <algorithm>

namespace ilumerio {

bool StreamOutFilter::AddDestination(Endpoint destination) {
    const std::lock_guard lock(m_Mutex);
    if (std::ranges::count(m_ExtraDestinations, destination) > 0) return true;
    if (m_ExtraDestinations.size() == kMaxExtraDestinations) return false;
    m_ExtraDestinations.push_back(destination);
    return true;
}

void StreamOutFilter::RemoveDestination(Endpoint destination) {
    const std::lock_guard lock(m_Mutex);
    std::erase(m_ExtraDestinations, destination);
}

void StreamOutFilter::ClearDestinations() {
    const std::lock_guard lock(m_Mutex);
    m_ExtraDestinations.clear();
}

std::optional<graph::Format> StreamOutFilter::Connect(const graph::Format& input) {
    if (input != kVideoStreamMediaType) return std::nullopt;
    return input;
}

bool StreamOutFilter::Start() {
    m_Paused = false;
    // A restart goes on with the same numbering: under SRTP a packet number must never be used twice.
    if (!m_Transport) m_Transport = RtpVideoTransport::Open(RtpVideoTransport::Role::Sending, m_Settings);
    return m_Transport != nullptr;
}

void StreamOutFilter::Receive(const graph::Sample& sample) {
    if (m_Paused) return;
    const std::lock_guard lock(m_Mutex);
    m_Transport->SendFrame(sample.Data(), m_ExtraDestinations);
}

}  // namespace ilumerio
