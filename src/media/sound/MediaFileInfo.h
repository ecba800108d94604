#pragma once

#include <string>

#include "media/sound/AudioDecoder.h"
#include "network/rudp/StreamHeader.h"

namespace ilumerio {

struct TrackTags {
    std::string artist;
    std::string album;
    std::string title;
    std::string year;

    /// The texts that `ReadMediaFileInfo` wrote.
    static TrackTags Decode(const StreamHeader::MediaInformation& media);
};

/// The file's name without its folder and anything from its first dot on.
std::string FileTitle(const std::string& path);

SoundFileType DetectMediaType(const std::string& path);

/// The file's type and, for an MP3, the four texts of its ID3v1 tag, each ending in a zero byte.
StreamHeader::MediaInformation ReadMediaFileInfo(const std::string& path);

}  // namespace ilumerio
