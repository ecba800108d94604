#pragma once

#include <optional>

#include "xAudio/mediapath/core/MediaPort.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// A 16-bit PCM WAV file whose first chunk is "fmt " and whose last is "data".
struct WaveFile {
    static constexpr size_t kHeaderSize = 44;

    int clockRate = 0;
    int channelCount = 0;
    ByteView data;  ///< A view into the file.

    static AudioStatus Parse(ByteView file, WaveFile& wave);

    /// Without a size both lengths are zero, as in a recording that has not been finished.
    static Bytes Header(const PortFormat& format, std::optional<uint32_t> dataSize);
};

}  // namespace ilumerio
