#pragma once

#include <variant>

#include "sharing/protocol/Protocol.h"

/// What the viewer sends after its opening.
namespace ilumerio::sharing {

struct SetPixelFormat {
    PixelFormat format;
};

struct SetEncodings {
    std::vector<Encoding> encodings;
};

struct FramebufferUpdateRequest {
    bool incremental = false;
    Rect area;
};

struct KeyEvent {
    bool down = false;
    uint32_t keysym = 0;
};

struct PointerEvent {
    uint8_t buttons = 0;  ///< `ButtonMask` bits.
    Point position;

    bool operator==(const PointerEvent&) const = default;
};

struct ClientCutText {
    std::optional<std::string> text;  ///< Latin-1. Missing when it was too long to take.
};

struct SetViewport {
    Rect area;
    int displayWidth = 0;
    int displayHeight = 0;
};

using ViewerMessage = std::variant<SetPixelFormat, SetEncodings, FramebufferUpdateRequest, KeyEvent, PointerEvent,
                                   ClientCutText, SetViewport>;

/// Empty at the end of the stream and for an unknown type.
std::optional<ViewerMessage> ReadViewerMessage(StreamReader& in);
void WriteViewerMessage(ByteWriter& out, const ViewerMessage& message);

}  // namespace ilumerio::sharing
