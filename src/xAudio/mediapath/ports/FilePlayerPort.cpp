/*
 * Decodes a whole WAV file into memory, then deals it out in frames. Opening sets the samples and
 * position that getFrame reads, with no lock between them, so the two must not overlap.
 */
#include "xAudio/mediapath/ports/FilePlayerPort.h"

#include "platform/system/Files.h"
#include "xAudio/mediapath/ports/WaveFile.h"
#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr int kFrameMs = 20;

}  // namespace

AudioStatus FilePlayerPort::openForReading(const std::string& path, bool loop) {
    if (!FileExists(path)) return AudioStatus::NotFound;
    const auto file = ReadFile(path);
    if (!file) return LastSystemError();
    WaveFile wave;
    if (const AudioStatus status = WaveFile::Parse(AsBytes(*file), wave); status != AudioStatus::Ok) return status;

    const size_t frameSize = SamplesIn(kFrameMs, wave.clockRate) * static_cast<size_t>(wave.channelCount);
    // Set only after parsing has succeeded, so a refused file leaves the port as it was. The frame
    // size counts all channels: 20 ms of 8000 Hz stereo is 320 samples.
    m_Info = {{wave.clockRate, wave.channelCount, frameSize}, path};
    m_Samples.resize(wave.data.size() / 2);
    ByteReader reader(wave.data);
    for (int16_t& sample : m_Samples)
        sample = static_cast<int16_t>(reader.U16Le());
    m_Position = 0;
    m_Loop = loop;
    return AudioStatus::Ok;
}

AudioStatus FilePlayerPort::getFrame(AudioFrame& frame) {
    const bool ended = m_Position == m_Samples.size();
    frame.type = ended ? FrameType::None : FrameType::Audio;
    if (ended) return AudioStatus::EndOfFile;
    for (int16_t& sample : frame.samples) {
        sample = m_Position < m_Samples.size() ? m_Samples[m_Position++] : int16_t{0};
        // Wrapping right after the last sample keeps a looping file from ever counting as ended,
        // and lets one frame span its end and its start.
        if (m_Loop && m_Position == m_Samples.size()) m_Position = 0;
    }
    return AudioStatus::Ok;
}

}  // namespace ilumerio
