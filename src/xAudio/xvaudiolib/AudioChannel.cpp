#include "xAudio/xvaudiolib/AudioChannel.h"

#include "xUtil/Log.h"

namespace ilumerio {

AudioChannel::AudioChannel(Switchboard& board, std::unique_ptr<MediaStream> stream)
    : m_Board(board), m_Bridge(board.bridge()), m_Stream(std::move(stream)) {}

AudioChannel::~AudioChannel() {
    leaveConference();
    if (m_Slot) m_Bridge.removePort(*m_Slot);
}

bool AudioChannel::addToBridge() {
    if (m_Slot) return true;
    BridgeSlot slot = 0;
    if (m_Bridge.addPort(*m_Stream, slot) != AudioStatus::Ok) {
        Log(LogModule::Audio, "Audio::playChannel addPort failed");
        return false;
    }
    m_Slot = slot;
    return true;
}

bool AudioChannel::playChannel() {
    Log(LogModule::Audio, "Audio::playChannel Entry");
    if (!addToBridge()) return false;
    m_Bridge.connectPort(*m_Slot, kMasterSlot);
    m_Bridge.connectPort(kMasterSlot, *m_Slot);
    Log(LogModule::Audio, "Audio::playChannel Exit");
    return true;
}

bool AudioChannel::playChannelOnHold(const std::string& musicPath) {
    Log(LogModule::Audio, "Audio::playChannelOnHold Entry");
    if (!addToBridge()) return false;
    // Held before the stream is wired, so that not one frame of the microphone goes out.
    holdChannel(musicPath);
    m_Bridge.connectPort(*m_Slot, kMasterSlot);
    return true;
}

void AudioChannel::holdChannel() {
    m_Stream->Pause(StreamDirection::Both);
}

bool AudioChannel::holdChannel(const std::string& musicPath) {
    if (m_Music) return true;
    if (!startMusic(musicPath)) {
        holdChannel();
        return false;
    }
    m_Stream->Pause(StreamDirection::Receive);
    m_Bridge.disconnectPort(kMasterSlot, *m_Slot);
    m_Bridge.connectPort(m_Music.slot(), *m_Slot);
    return true;
}

bool AudioChannel::startMusic(const std::string& path) {
    auto player = std::make_unique<FilePlayerPort>();
    return m_Slot && player->openForReading(path, true) == AudioStatus::Ok &&
           m_Music.add(m_Bridge, std::move(player), kSourceOnly);
}

void AudioChannel::resumeChannel() {
    m_Music.reset();
    if (m_Slot) m_Bridge.connectPort(kMasterSlot, *m_Slot);
    m_Stream->Resume(StreamDirection::Both);
}

bool AudioChannel::muteChannel() {
    if (!m_Slot) return false;
    m_Bridge.disconnectPort(kMasterSlot, *m_Slot);
    m_Bridge.connectPort(m_Board.silenceSlot(), *m_Slot);
    return true;
}

void AudioChannel::unmuteChannel() {
    if (!m_Slot) return;
    m_Bridge.disconnectPort(m_Board.silenceSlot(), *m_Slot);
    m_Bridge.connectPort(kMasterSlot, *m_Slot);
    m_Stream->Resume(StreamDirection::Both);
}

bool AudioChannel::startRecording(const std::string& path, WriteFailureHandler onFailure) {
    if (path.empty() || !m_Slot) return false;
    if (m_Recorder) return true;
    auto writer = std::make_unique<FileWriterPort>(m_Bridge.info(), std::move(onFailure));
    if (writer->openForWriting(path) != AudioStatus::Ok || !m_Recorder.add(m_Bridge, std::move(writer), kSinkOnly)) {
        return false;
    }
    m_Bridge.connectPort(*m_Slot, m_Recorder.slot());
    m_Bridge.connectPort(kMasterSlot, m_Recorder.slot());
    return true;
}

bool AudioChannel::setRecorder(PortSetting setting) {
    if (m_Recorder) m_Bridge.configurePort(m_Recorder.slot(), setting);
    return static_cast<bool>(m_Recorder);
}

bool AudioChannel::stopRecording() {
    if (!m_Recorder) return false;
    m_Recorder.reset();
    return true;
}

bool AudioChannel::sendDtmf(std::string_view digits, bool localFeedback) {
    if (digits.empty()) return true;
    digits = digits.substr(0, ToneGenerator::kMaxTones);
    return m_Stream->SendDtmf(digits) == AudioStatus::Ok && (!localFeedback || m_Board.playDigits(digits));
}

bool AudioChannel::joinConference() {
    return m_Slot && m_Board.conference().join(*m_Slot);
}

void AudioChannel::leaveConference() {
    if (m_Slot) m_Board.conference().leave(*m_Slot);
}

}  // namespace ilumerio
