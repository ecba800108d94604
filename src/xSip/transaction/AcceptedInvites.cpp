#include "xSip/transaction/AcceptedInvites.h"

#include <algorithm>

namespace ilumerio {

void AcceptedInvites::Add(const SipMessage& invite, Clock::time_point until) {
    Forget(Clock::now());
    m_ByCallId.emplace(invite.CallId(), Accepted{until, invite.FromTag(), invite.Branch(), invite.CSeq()});
    m_Added.emplace_back(until, invite.CallId());
}

AcceptedInvites::Copy AcceptedInvites::CopyOf(const SipMessage& request) {
    // An answer names the INVITE in its CSeq line too, and is no copy of one.
    if (m_Added.empty() || !request.IsRequest() || request.Method() != SipMethod::Invite) return Copy::None;
    const Clock::time_point now = Clock::now();
    Forget(now);
    Copy copy = Copy::None;
    const auto [first, last] = m_ByCallId.equal_range(request.CallId());
    for (auto entry = first; entry != last && copy != Copy::Repeat; ++entry) {
        const Accepted& accepted = entry->second;
        if (accepted.until <= now || accepted.cseq != request.CSeq() || accepted.fromTag != request.FromTag()) continue;
        if (accepted.branch == request.Branch()) {
            copy = Copy::Repeat;
        } else if (request.ToTag().empty()) {
            copy = Copy::Merged;
        }
    }
    return copy;
}

void AcceptedInvites::Forget(Clock::time_point now) {
    // A provider's shorter time may end before that of one added earlier: each waits for those before it.
    while (!m_Added.empty() && m_Added.front().first <= now) {
        const Clock::time_point until = m_Added.front().first;
        const auto [first, last] = m_ByCallId.equal_range(m_Added.front().second);
        const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second.until == until; });
        if (found != last) m_ByCallId.erase(found);
        m_Added.pop_front();
    }
}

}  // namespace ilumerio
