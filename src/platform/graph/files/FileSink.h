#pragma once

#include <memory>
#include <string>

#include "platform/graph/Format.h"
#include "platform/graph/Sample.h"

namespace ilumerio::graph {

struct FilmEncoding {
    const char* container = "asf";  ///< FFmpeg's name for it.
    Size size;
    int pictureRate = 0;
    int secondsPerKeyFrame = 0;
    int videoBitRate = 0;
    int audioBitRate = 0;
};

/// Writes raw pictures and PCM to a Windows Media Video 8 and Audio 2 file. For one thread at a time.
/// After a failure every call fails. A file that is not finished is removed.
class FileSink {
public:
    FileSink();
    ~FileSink();

    /// The pictures are scaled to the encoding's size.
    bool Open(const std::string& path, const FilmEncoding& encoding, const Format& pictures, const Format& sound);

    /// A picture that falls on the same tick of the picture rate as the one before is left out.
    bool WriteVideo(const Sample& picture);

    /// The sound has no gaps, and starts at 0.
    bool WriteAudio(std::span<const int16_t> samples);

    /// True only when the file is whole, on disk, and has a picture.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

}  // namespace ilumerio::graph
