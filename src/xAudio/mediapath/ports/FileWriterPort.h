#pragma once

#include <functional>

#include "platform/system/FileDescriptor.h"
#include "xAudio/mediapath/core/MediaPort.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {

/// Called once when a frame finds that the file can be written no further; `noRoom` when the disk is full. It runs in
/// the sound callback, under the bridge's lock, so it must only queue.
using WriteFailureHandler = std::function<void(bool noRoom)>;

/// Writes the frames that it is given into a WAV file, which is complete once the port is destroyed.
class FileWriterPort final : public MediaPort {
public:
    explicit FileWriterPort(const PortFormat& format, WriteFailureHandler onFailure = {})
        : MediaPort({format, "recorder"}), m_OnFailure(std::move(onFailure)) {}
    ~FileWriterPort() override;

    /// Once. An existing file is replaced.
    AudioStatus openForWriting(const std::string& path);

    /// After a failed write it writes nothing more, and the file keeps what reached it.
    AudioStatus putFrame(const AudioFrame& frame) override;

private:
    static constexpr size_t kBufferSize = 4000;

    AudioStatus flush();

    const WriteFailureHandler m_OnFailure;
    FileDescriptor m_File;
    ByteWriter m_Buffer{kBufferSize};
    AudioStatus m_Failure = AudioStatus::Ok;  ///< That of the first write that failed.
    bool m_NoRoom = false;
};

}  // namespace ilumerio
