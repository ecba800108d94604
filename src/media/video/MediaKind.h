#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ilumerio {

/// The container of a streamed film. The numbers go to the peer, in the first byte of the media information.
enum class MediaKind : uint8_t {
    MpegSystem = 0,
    MpegAudio = 1,
    MpegVideo = 2,
    VideoCd = 3,
    Avi = 4,
    QuickTime = 5,
    Wave = 6,
    Asf = 7
};

/// Sent in place of a kind for a film that cannot be streamed, so that the receiver gives up at once and says why.
constexpr uint8_t kNoMediaKind = 0xFF;

/// The extension must be all in lower or all in upper case.
std::optional<MediaKind> MediaKindFromExtension(std::string_view fileName);

/// FFmpeg's name for it; null for a number that is no kind.
const char* ContainerOf(MediaKind kind);

}  // namespace ilumerio
