#include "xAudio/mediapath/ports/FileWriterPort.h"

#include <unistd.h>

#include "platform/system/Files.h"
#include "xAudio/mediapath/ports/WaveFile.h"
#include "xUtil/Log.h"

namespace ilumerio {

AudioStatus FileWriterPort::openForWriting(const std::string& path) {
    FileDescriptor file = OpenFile(path, OpenMode::Overwrite);
    if (!file) return LastSystemError();
    if (!file.WriteAll(WaveFile::Header(info(), std::nullopt))) {
        const AudioStatus status = LastSystemError();
        RemoveFile(path);  // Nothing of a recording reached it.
        return status;
    }
    m_File = std::move(file);
    m_Info.name = path;
    return AudioStatus::Ok;
}

/// The header gets the length that reached the file, so a recording that filled the disk can still be played.
FileWriterPort::~FileWriterPort() {
    if (!m_File) return;
    const bool flushed = flush() == AudioStatus::Ok;
    const off_t length = lseek(m_File.Get(), 0, SEEK_CUR);
    const Bytes header = WaveFile::Header(info(), static_cast<uint32_t>(length - off_t{WaveFile::kHeaderSize}));
    if (lseek(m_File.Get(), 0, SEEK_SET) != 0 || !m_File.WriteAll(header) || !m_File.Close() || !flushed) {
        Log(LogModule::Audio, "Audio::FileWriterPort could not complete %s", info().name);
    }
}

AudioStatus FileWriterPort::putFrame(const AudioFrame& frame) {
    if (m_Failure == AudioStatus::Ok && m_Buffer.Size() + frame.samples.size_bytes() > kBufferSize) {
        // What a later write might find room for would follow a gap that nobody notices, so none is tried.
        if (flush() != AudioStatus::Ok && m_OnFailure) m_OnFailure(m_NoRoom);
    }
    if (m_Failure != AudioStatus::Ok) return m_Failure;
    for (const int16_t sample : frame.samples)
        m_Buffer.U16Le(static_cast<uint16_t>(sample));
    return AudioStatus::Ok;
}

AudioStatus FileWriterPort::flush() {
    if (m_Failure == AudioStatus::Ok && !m_File.WriteAll(m_Buffer.View())) {
        m_NoRoom = IsNoRoomError(errno);
        m_Failure = LastSystemError();
    }
    m_Buffer.Clear();
    return m_Failure;
}

}  // namespace ilumerio
