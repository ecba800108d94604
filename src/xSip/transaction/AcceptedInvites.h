#pragma once

#include <deque>
#include <string>
#include <unordered_map>

#include "platform/system/Clock.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {

/// The INVITEs whose 200 needs no more repeating, its ACK having come or its call having ended. A copy of one that
/// comes within 64*T1 of the 200 is absorbed (RFC 6026 7.1), or a late one would ring as a new call; one that a fork
/// brings by another path is refused as merged (RFC 3261 8.2.2.2). Only what a copy
/// repeats is kept, apart from the open transactions, so that a call leaves behind no more than a few short texts.
class AcceptedInvites {
public:
    enum class Copy {
        None,
        Repeat,  ///< The same Call-ID, From tag, CSeq and branch: absorbed.
        Merged,  ///< The same but for the branch, and with no To tag: a fork brought it again by another path.
    };

    void Add(const SipMessage& invite, Clock::time_point until);

    /// Which copy of an INVITE that was added `request` is, if any.
    Copy CopyOf(const SipMessage& request);

    size_t Size() const { return m_ByCallId.size(); }

private:
    struct Accepted {
        Clock::time_point until;
        std::string fromTag;
        std::string branch;
        int32_t cseq;
    };

    /// Forgets those whose time has run out, in the order they were added.
    void Forget(Clock::time_point now);

    std::unordered_multimap<std::string, Accepted> m_ByCallId;
    std::deque<std::pair<Clock::time_point, std::string>> m_Added;  ///< Their times and Call-IDs.
};

}  // namespace ilumerio
