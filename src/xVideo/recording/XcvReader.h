#pragma once

#include <fstream>

#include "xVideo/codec/VideoCodec.h"
#include "xVideo/recording/FrameSource.h"

namespace ilumerio {

/// Plays an ".xcv" file as I420 pictures, from its first key frame, at its mean frame time in whole milliseconds.
/// What was received holds damaged frames: each repeats the picture before it, which at first is grey. A file that
/// was cut off ends where it stops; a length that cannot be right, or a read error, fails it.
class XcvReader : public FrameSource {
public:
    /// False for a file that is none of ours or has no key frame.
    bool Open(const std::string& path, int ticksPerSecond) override;
    std::optional<graph::Sample> ReadFrame() override;
    void Close() override;

    bool IsDone() const override { return !m_File.is_open(); }
    bool Failed() const override { return m_Failed; }
    graph::Format GetFormat() const override { return m_Format; }
    std::chrono::milliseconds FrameDuration() const override { return m_Ticker.FrameDuration(); }

private:
    static constexpr std::chrono::milliseconds kUsualFrameDuration{33};

    bool Prepare(int ticksPerSecond);
    std::optional<Bytes> ReadBytes(size_t count);
    std::optional<Bytes> ReadEncodedFrame();

    std::ifstream m_File;
    graph::Format m_Format;
    FrameTicker m_Ticker{kUsualFrameDuration, 1000};
    VideoCodec m_Decoder;
    std::optional<Bytes> m_FirstFrame;
    graph::Sample m_Picture;
    uint64_t m_DeclaredFrameBytes = 0;  ///< 0 when the file was never finished.
    uint64_t m_FrameBytes = 0;          ///< As the lengths read so far say.
    bool m_Failed = false;
};

}  // namespace ilumerio
