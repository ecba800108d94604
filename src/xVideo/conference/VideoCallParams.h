#pragma once

#include "xVideo/VideoRoute.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

enum class ConferenceMode {
    ReceiveOnly = 0,
    Participant = 1,  ///< Sends its picture to the host.
    Host = 2,         ///< Sends its picture to all, and each party's to the others.
};

/// One party whose picture is shown.
struct VideoPeer {
    uint32_t ssrc = 0;
    VideoRoute route;
    WindowHandle window = 0;
    graph::Rect rect;

    bool operator==(const VideoPeer&) const = default;
};

/// One side of a conference.
struct VideoCallParams {
    ConferenceMode mode = ConferenceMode::Host;
    Endpoint local;
    std::optional<uint32_t> ownSsrc;  ///< Random when absent.
    std::string key;                  ///< Blowfish, for everyone in both directions; empty for none.

    std::string cameraName;
    graph::Size size = kQcif;
    int captureRate = 30;
    VideoEncoding encoding{.gop = 60};
    WindowHandle localWindow = 0;
    graph::Rect localRect;

    VideoPeer firstPeer;  ///< For a participant, the host.
};

}  // namespace ilumerio
