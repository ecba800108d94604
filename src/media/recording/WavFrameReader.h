#pragma once

#include "platform/system/FileDescriptor.h"
#include "xVideo/recording/FrameSource.h"

namespace ilumerio {

/// Reads a call's 16-bit recording in frames of 100 ms. It takes only the 44-byte header that the audio engine writes,
/// and drops a last piece that is shorter than a frame.
class WavFrameReader final : public FrameSource {
public:
    bool Open(const std::string& path, int ticksPerSecond) override;
    std::optional<graph::Sample> ReadFrame() override;
    void Close() override { m_File.Close(); }

    bool IsDone() const override { return !m_File; }
    bool Failed() const override { return m_Failed; }
    graph::Format GetFormat() const override { return m_Format; }
    std::chrono::milliseconds FrameDuration() const override { return kFrameDuration; }

private:
    static constexpr std::chrono::milliseconds kFrameDuration{100};

    FileDescriptor m_File;
    graph::Format m_Format;
    FrameTicker m_Ticker{kFrameDuration, 1000};
    uint64_t m_BytesLeft = 0;
    bool m_Failed = false;
};

}  // namespace ilumerio
