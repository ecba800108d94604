#pragma once

#include <string>
#include <string_view>

/// Which ways a call's media flow (RFC 3264 5.1, 6.1), as the side that writes a description sees it.
namespace ilumerio {

enum class MediaDirection { Inactive = 0, SendOnly = 1, ReceiveOnly = 2, SendReceive = 3 };

constexpr bool Sends(MediaDirection direction) {
    return (static_cast<int>(direction) & static_cast<int>(MediaDirection::SendOnly)) != 0;
}

constexpr bool Receives(MediaDirection direction) {
    return (static_cast<int>(direction) & static_cast<int>(MediaDirection::ReceiveOnly)) != 0;
}

/// "sendrecv" and its kin.
std::string_view NameOf(MediaDirection direction);

/// What a peer's description asks of its audio: the medium's own attribute, else the session's, else "sendrecv". A
/// connection address of 0.0.0.0 (the hold of RFC 2543) or a port of 0 takes nothing from us. Without an audio line,
/// sendrecv.
MediaDirection AudioDirectionOf(std::string_view sdp);

/// The direction that answers `offered`: seen from this side, and no more than `ours` allows.
MediaDirection AnswerTo(MediaDirection offered, MediaDirection ours = MediaDirection::SendReceive);

/// A description of ours with `direction` in place of each of its "a=sendrecv".
std::string WithDirection(std::string sdp, MediaDirection direction);

}  // namespace ilumerio
