#pragma once

#include <memory>
#include <string>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// The bytes that a decoder reads. It belongs to the decoder's thread, except for `Abort`.
class StreamSource {
public:
    virtual ~StreamSource() = default;

    /// Waits for at least one byte; 0 at the end, after a failure, and once aborted.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;

    /// Ends the read in progress and all later ones.
    virtual void Abort() {}

    /// The decoder has had all it wants.
    virtual void Finish() {}

    /// False for a source that only goes forward.
    virtual bool Seek(uint64_t /*position*/) { return false; }

    /// 0 when unknown.
    virtual uint64_t Size() const { return 0; }

    bool ReadAll(std::span<uint8_t> buffer);
    bool Skip(uint64_t count);
};

/// Null when the file cannot be opened.
std::unique_ptr<StreamSource> OpenFileStreamSource(const std::string& path);
std::unique_ptr<StreamSource> OpenMemoryStreamSource(std::shared_ptr<const std::string> image);

}  // namespace ilumerio
