#pragma once

#include "xAudio/mediapath/core/MediaPort.h"

namespace ilumerio {

/// Plays a WAV file, at the file's own rate. It is read whole beforehand, so the sound callback never waits for a disk.
class FilePlayerPort final : public MediaPort {
public:
    FilePlayerPort() : MediaPort({{}, "file"}) {}

    AudioStatus openForReading(const std::string& path, bool loop);

    /// Without looping the last frame is filled with silence, and the next one fails with `EndOfFile`.
    AudioStatus getFrame(AudioFrame& frame) override;

private:
    std::vector<int16_t> m_Samples;
    size_t m_Position = 0;
    bool m_Loop = false;
};

}  // namespace ilumerio
