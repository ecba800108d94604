#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ilumerio {

/// Names a window across threads and in XML. 0 is none; it is never a pointer.
using WindowHandle = uint32_t;

/// A rectangle in its parent window's coordinates.
struct VideoPane {
    WindowHandle Parent = 0;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Bottom = 0;
    int32_t Right = 0;
};

struct VideoParty {
    std::string SipId;
    uint32_t Ssrc = 0;
};

/// Where a call's video is drawn.
struct VideoWindowLayout {
    VideoPane Local;
    VideoPane Remote;
    bool Conference = false;
    std::map<int, VideoParty> Parties;  ///< By position in the conference; 0 is the host.
};

}  // namespace ilumerio
