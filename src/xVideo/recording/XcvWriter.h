#pragma once

#include <mutex>

#include "platform/system/Clock.h"
#include "platform/system/FileDescriptor.h"
#include "xUtil/ByteWriter.h"
#include "xVideo/recording/XcvHeader.h"

namespace ilumerio {

/// Records the encoded frames that pass a filter. Any thread may call. After `Stop` it can record again.
class XcvWriter {
public:
    ~XcvWriter() { Stop(); }

    /// False while a file is open.
    bool Create(const std::string& path, VideoCodecType codec, graph::Size size, int frameRate);
    bool Start();

    /// Finishes and closes the file, also one that got no frame. False without a file, or when it is not whole.
    bool Stop();

    /// Does nothing unless started.
    void WriteFrame(ByteView frame);

private:
    void Flush();

    mutable std::mutex m_Mutex;
    FileDescriptor m_File;
    bool m_Recording = false;
    bool m_Whole = true;
    XcvHeader m_Header;
    ByteWriter m_Buffer;
    Clock::time_point m_FirstFrame;
    Clock::time_point m_LastFrame;
};

}  // namespace ilumerio
