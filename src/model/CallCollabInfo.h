#pragma once

#include <string>
#include <vector>

#include "model/VideoWindowLayout.h"

namespace ilumerio {

enum class CollabType {
    Call = 0,
    AppShare = 1,
    FileTransfer = 2,
    DesktopShare = 3,
    AudioStream = 4,
    VideoStream = 5,
    AlbumShare = 6,
};

enum class ShareMode { None = 0, ViewOnly = 1, FullControl = 2 };

/// Where a viewer or a streamed video goes in its parent window.
struct ViewArea {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 0;
    int32_t Width = 0;
};

/// The collaboration part of a call record.
struct CallCollabInfo {
    bool IsCollab = false;
    CollabType Type = CollabType::Call;
    ShareMode Mode = ShareMode::None;
    int32_t Reserved = 0;       ///< Only carried through a hand-off.
    WindowHandle WindowId = 0;  ///< The shared window, or on the viewing side the window to draw in.
    std::string Path;           ///< The file, or the album's name.
    int32_t FileSize = 0;
    bool ActivityStarted = false;
    bool ActivityDone = false;
    bool Unplayable = false;  ///< A streamed film that the receiving side cannot play, by either side's finding.
    ViewArea View;
    std::vector<std::string> AlbumFiles;
    int32_t ViewFlags1 = 0;
    int32_t ViewFlags2 = 0;
    bool DesktopShare = false;  ///< The whole desktop, not one application.
    bool VideoConference = false;
};

/// What the user asks for in starting or accepting a session.
struct SessionRequest {
    CollabType Type = CollabType::Call;
    ShareMode Mode = ShareMode::None;
    std::string Path;
    WindowHandle WindowId = 0;
    ViewArea View;
    int32_t ViewFlags1 = 0;
    int32_t ViewFlags2 = 0;
    std::vector<std::string> AlbumFiles;
    bool WithVoice = false;
    bool DesktopShare = false;
};

/// A sharing offer, as the user is told of it.
struct ShareInfo {
    std::string From;
    std::string Path;
    std::string Name;
    std::string Extra;
    int32_t FileSize = 0;
    bool Voice = false;
    ShareMode Mode = ShareMode::None;
    bool DesktopShare = false;
};

}  // namespace ilumerio
