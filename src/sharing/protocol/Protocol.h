#pragma once

#include <optional>
#include <string>

#include "platform/desktop/Image.h"
#include "sharing/protocol/PixelFormat.h"
#include "sharing/protocol/StreamReader.h"

/// The numbers of the sharing protocol, and what the sharing side sends. See docs/protocols.md.
namespace ilumerio::sharing {

using desktop::CursorImage;
using desktop::Image;
using desktop::Point;
using desktop::Rect;

enum class ServerMessageType : uint8_t {
    FramebufferUpdate = 0,
    SetColourMapEntries = 1,
    Bell = 2,
    ServerCutText = 3,
    ViewportReply = 4,
    FirstReserved = 10,
};

enum class Encoding : int32_t {
    Raw = 0,
    Compressed = 1,
    QualityLevel = -32,  ///< Plus the level.
    NewFBSize = -223,
    LastRect = -224,
    PointerPos = -232,
    RichCursor = -239,
    XCursor = -240,
    CompressLevel = -256,  ///< Plus the level.
};

inline constexpr int kMaxLevel = 9;
inline constexpr int kDefaultCompressLevel = 6;

/// The rectangle count of an update that is closed by `LastRect`.
inline constexpr uint16_t kOpenRectCount = 65535;

inline constexpr size_t kMaxCutText = 1 << 20;
inline constexpr int kMaxCursorSide = 512;

enum ButtonMask : uint8_t { kLeft = 1, kMiddle = 2, kRight = 4, kWheelUp = 8, kWheelDown = 16 };

/// The viewer's first bytes: the largest display that it can take, 0 for no limit.
struct Opening {
    int width = 0;
    int height = 0;

    static std::optional<Opening> Read(StreamReader& in);
    void Write(ByteWriter& out) const;
};

struct ServerInit {
    Rect sharedArea;
    Rect display;
    PixelFormat format;
    std::string name;

    /// Empty also for a name of absurd length.
    static std::optional<ServerInit> Read(StreamReader& in);
    void Write(ByteWriter& out) const;
};

struct RectHeader {
    Rect area;
    Encoding encoding = Encoding::Raw;

    static RectHeader Read(StreamReader& in);
    void Write(ByteWriter& out) const;
};

void WriteViewportReply(ByteWriter& out, const Rect& viewport);
void WriteColourMap(ByteWriter& out, std::span<const uint32_t> colours);

/// What follows the type byte of a cut text, in either direction. Reading skips a text beyond `kMaxCutText`.
void WriteCutText(ByteWriter& out, std::string_view text);
std::optional<std::string> ReadCutText(StreamReader& in);

}  // namespace ilumerio::sharing
