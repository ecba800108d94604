#pragma once

#include <cstdint>
#include <string>

#include "model/CallCollabInfo.h"

namespace ilumerio {

/// Where we ask the peer to send one stream.
struct LocalStream {
    std::string address;  ///< Empty for the stack's own.
    int32_t port = -1;    ///< 0 or less when there is no such stream.
};

struct LocalMedia {
    LocalStream first;   ///< A call's audio; a session's data.
    LocalStream second;  ///< A call's video; a session's voice.
};

/// What every INVITE needs.
struct CallSetup {
    std::string remoteParty;
    std::string mediaKey;  ///< For a call, "$$" in front makes the offer auto-engage.
    LocalMedia media;
};

/// What a collaboration session offers. It has voice when its `LocalMedia::second` has a port.
struct CollaborationOffer {
    CollabType kind = CollabType::Call;
    ShareMode control = ShareMode::ViewOnly;
    std::string fileName;
    int32_t size = 0;
    bool shareDesktop = false;
};

}  // namespace ilumerio
