#include "xAudio/xvaudiolib/AudioCommunicator.h"

#include "platform/system/Random.h"
#include "platform/system/ThisThread.h"
#include "xAudio/mediapath/stream/XAUdpTransport.h"
#include "xUtil/Log.h"

namespace ilumerio {

AudioCommunicator::AudioCommunicator(std::string defaultMediaKey) : m_DefaultMediaKey(std::move(defaultMediaKey)) {
    SrtpGlobalInit();
}

AudioCommunicator::~AudioCommunicator() {
    awaitStop();
    SrtpGlobalRelease();
}

bool AudioCommunicator::start() {
    awaitStop();
    m_Sound.emplace(m_Board.bridge(),
                    SoundPortParams{.chain = {.echo = m_Echo, .captureFilter = m_Echo.mode != EchoMode::Off},
                                    .hardwareGain = m_Echo.mode == EchoMode::Cancel,
                                    .onFailure = m_OnSoundFailure});
    const bool started = startSound();
    stopSoundMeanwhile();
    return started;
}

void AudioCommunicator::awaitStop() const {
    if (m_Stopper.joinable()) m_Stopper.join();
}

/// Stopping waits for the sound server, and on a busy machine for its turn of a processor, which neither a sign-in nor
/// the end of a call need do: whatever wants the port next waits instead. This thread lets the microphone's stream
/// close once the speaker's has, so it is time-critical as the streams' watches are: woken as an ordinary thread beside
/// busy processors, it would keep that close waiting for a processor. It is named by this thread before this one goes
/// on (it may have run meanwhile), so that whoever sees this thread go on can tell whether the stop is still under way.
void AudioCommunicator::stopSoundMeanwhile() {
    awaitStop();
    m_Stopper = std::thread([this] {
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        m_Sound->stop();
    });
    SetThreadName(m_Stopper.native_handle(), "Sound stop");
}

bool AudioCommunicator::startSound() {
    awaitStop();
    return m_Sound && m_Sound->startWithDevices(m_Devices) == AudioStatus::Ok;
}

void AudioCommunicator::stopSoundIfIdle() {
    awaitStop();
    if (m_Sound && soundOnlyFor(0)) stopSoundMeanwhile();
}

void AudioCommunicator::setMicVolume(int level) {
    awaitStop();
    m_MicVolume = level;
    if (m_Sound) m_Sound->setMicVolume(level);
}

void AudioCommunicator::setMixerSpeakerVolume(int level) {
    awaitStop();
    if (m_Sound) m_Sound->setSpeakerVolume(level);
}

int AudioCommunicator::mixerSpeakerVolume() const {
    awaitStop();
    return m_Sound ? m_Sound->getSpeakerVolume() : 0;
}

void AudioCommunicator::setMixerSpeakerMute(bool mute) {
    awaitStop();
    if (m_Sound) m_Sound->setSpeakerMute(mute);
}

bool AudioCommunicator::mixerSpeakerMute() const {
    awaitStop();
    return m_Sound && m_Sound->getSpeakerMute();
}

std::optional<StreamInfo> AudioCommunicator::describeStream(const ChannelParams& params) const {
    const auto codec = m_Codecs.FindByName(params.codecName());
    if (!codec) return std::nullopt;
    StreamInfo info{.direction = params.direction,
                    .codec = m_Codecs.GetDefaultParam(*codec).value(),
                    .sendPayloadType = params.payloadType.value_or(codec->payloadType),
                    .txEventPayloadType = params.txEventPayloadType,
                    .rxEventPayloadType = params.rxEventPayloadType.value_or(kDefaultEventPayloadType),
                    // Both directions of a buddy call share a key: only the SSRC keeps their key streams apart.
                    .ssrc = RandomUInt32(),
                    .protection = params.protection,
                    .defaultMediaKey = m_DefaultMediaKey,
                    .rateFeedback = params.sendRateFeedback};
    info.codec.detectSilence = m_DetectSilence;
    info.codec.conceal = m_Conceal;
    return info;
}

AudioChannel* AudioCommunicator::createChannel(const ChannelParams& params) {
    const auto fail = [](std::string_view reason) {
        Log(LogModule::Audio, "Audio::createChannel failed - Error: %s", reason);
        return nullptr;
    };
    const auto remote = Endpoint::Parse(params.remoteAddress, params.remotePort);
    if (params.remoteAddress.empty() || !remote) {
        Log(LogModule::Audio, "Audio::createChannel Error Invalid args");
        return nullptr;
    }
    auto info = describeStream(params);
    if (!info) return fail("unable to find codec");

    const StreamProtection& protection = params.protection;
    const std::string& localAddress = params.localAddress.empty() ? m_LocalAddress : params.localAddress;
    if (params.recordingServer) info->recording = {*params.recordingServer, params.callId, localAddress};
    Log(LogModule::Audio,
        "Audio::createChannel local_addr:%s  local_port:%d remote_port:%d remote_addr:%s headerEncrypt:%d "
        "local_security:%s ",
        localAddress, params.localPort, params.remotePort, params.remoteAddress, int{protection.headerEncrypt},
        std::string(protection.rxKey.size(), '*'));
    auto transport = XAUdpTransport::Create(m_IoQueue, {.localAddress = localAddress,
                                                        .localPort = params.localPort,
                                                        .remote = *remote,
                                                        .fixedRemoteAddress = !protection.sendPrefix.empty(),
                                                        .keepAlive = protection.usePerCallHeaderKey});
    if (!transport) return fail("XAUdpTransport failed");
    auto stream = MediaStream::Create(m_Codecs, *info, std::move(transport));
    if (!stream) return fail("the codec or the protection cannot be set up");

    // Without a device the call goes on in silence.
    if (startSound()) m_Sound->resetProcessing();
    if (m_MicVolume) setMicVolume(*m_MicVolume);
    return m_Channels.emplace_back(std::make_unique<AudioChannel>(m_Board, std::move(stream))).get();
}

void AudioCommunicator::releaseChannel(AudioChannel& channel) {
    Log(LogModule::Audio, "Audio::releaseChannel Entry");
    // The sound stops meanwhile when this was the last call.
    awaitStop();
    if (m_Sound && soundOnlyFor(1)) m_Sound->beginStop();
    std::erase_if(m_Channels, [&](const auto& owned) { return owned.get() == &channel; });
    stopSoundIfIdle();
    Log(LogModule::Audio, "Audio::releaseChannel Exit");
}

bool AudioCommunicator::playFile(const std::string& path, bool loop) {
    if (!canBeginFile(path)) return false;
    if (m_Player) return true;
    auto player = std::make_unique<FilePlayerPort>();
    if (player->openForReading(path, loop) != AudioStatus::Ok ||
        !m_Player.add(m_Board.bridge(), std::move(player), kSourceOnly)) {
        return false;
    }
    m_Board.bridge().connectPort(m_Player.slot(), kMasterSlot);
    if (!startSound()) m_Player.reset();
    return static_cast<bool>(m_Player);
}

void AudioCommunicator::stopFilePlayback() {
    if (!m_Player) return;
    m_Player.reset();
    stopSoundIfIdle();
}

bool AudioCommunicator::recordFile(const std::string& path) {
    if (!canBeginFile(path)) return false;
    if (m_Recorder) return true;
    auto writer = std::make_unique<FileWriterPort>(m_Board.bridge().info());
    if (!startSound() || writer->openForWriting(path) != AudioStatus::Ok ||
        !m_Recorder.add(m_Board.bridge(), std::move(writer), kSinkOnly)) {
        stopSoundIfIdle();
        return false;
    }
    m_Board.bridge().connectPort(kMasterSlot, m_Recorder.slot());
    return true;
}

void AudioCommunicator::stopFileRecording() {
    if (!m_Recorder) return;
    m_Recorder.reset();
    stopSoundIfIdle();
}

void AudioCommunicator::playTones(std::string_view digits) {
    if (!digits.empty() && m_Board.playDigits(digits)) startSound();
}

}  // namespace ilumerio
