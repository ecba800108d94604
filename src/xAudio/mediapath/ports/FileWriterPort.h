#pragma once

#include "platform/system/FileDescriptor.h"
#include "xAudio/mediapath/core/MediaPort.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {

/// Writes the frames that it is given into a WAV file, which is complete once the port is destroyed.
class FileWriterPort final : public MediaPort {
public:
    explicit FileWriterPort(const PortFormat& format) : MediaPort({format, "recorder"}) {}
    ~FileWriterPort() override;

    /// Once. An existing file is replaced.
    AudioStatus openForWriting(const std::string& path);

    AudioStatus putFrame(const AudioFrame& frame) override;

private:
    static constexpr size_t kBufferSize = 4000;

    AudioStatus flush();

    FileDescriptor m_File;
    ByteWriter m_Buffer{kBufferSize};
};

}  // namespace ilumerio
