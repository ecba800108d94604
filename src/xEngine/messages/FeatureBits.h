#pragma once

#include <string_view>

namespace ilumerio {

/// One character for each feature of the account; "0" switches it off.
inline constexpr char kAllFeatures[] = "11111111111111111111";

enum class FeatureBit : size_t {
    Chat = 0,
    AudioCall = 4,
    VideoCall = 6,
    VideoConference = 7,
    FileTransfer = 8,
    Whiteboard = 9,
    AppShare = 10,
    AlbumShare = 11,
    AudioStream = 12,
    VideoStream = 13,
    Balance = 19,
};

/// A feature beyond the end of the text is on.
constexpr bool IsFeatureOn(std::string_view bits, FeatureBit feature) {
    const auto position = static_cast<size_t>(feature);
    return position >= bits.size() || bits[position] != '0';
}

}  // namespace ilumerio
