#include "xVideo/recording/XcvWriter.h"

#include <unistd.h>

#include "platform/system/Files.h"

namespace ilumerio {
namespace {

constexpr size_t kBufferSize = 128 * 1024;

}  // namespace

bool XcvWriter::Create(const std::string& path, VideoCodecType codec, graph::Size size, int frameRate) {
    const std::lock_guard lock(m_Mutex);
    if (m_File) return false;
    m_Header = {codec, size, graph::FrameDuration(frameRate)};
    FileDescriptor file = OpenFile(path, OpenMode::Overwrite);
    if (!file || !file.WriteAll(m_Header.Encode())) return false;
    m_File = std::move(file);
    m_Whole = true;
    return true;
}

bool XcvWriter::Start() {
    const std::lock_guard lock(m_Mutex);
    return m_File && !std::exchange(m_Recording, true);
}

void XcvWriter::WriteFrame(ByteView frame) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Recording) return;
    m_LastFrame = Clock::now();
    if (m_Header.frames++ == 0) m_FirstFrame = m_LastFrame;
    m_Header.frameBytes += frame.size();
    m_Buffer.U32Le(frame.size()).Append(frame);
    if (m_Buffer.Size() >= kBufferSize) Flush();
}

bool XcvWriter::Stop() {
    const std::lock_guard lock(m_Mutex);
    if (!m_File) return false;
    m_Recording = false;
    Flush();
    if (m_Header.frames > 0) {
        const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(m_LastFrame - m_FirstFrame);
        m_Header.meanFrameTime = graph::MediaTime(length) / m_Header.frames;
    }
    const bool finished = lseek(m_File.Get(), 0, SEEK_SET) == 0 && m_File.WriteAll(m_Header.Encode());
    return m_File.Close() && finished && m_Whole;
}

void XcvWriter::Flush() {
    // After a failed write the next length would be in the wrong place, so nothing more is added.
    m_Whole = m_Whole && m_File.WriteAll(m_Buffer.View());
    m_Buffer.Clear();
}

}  // namespace ilumerio
