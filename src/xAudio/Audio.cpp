/*
 * Opens, steers and closes the audio channels of calls on one `AudioCommunicator`. `CutCallPath`
 * turns a call's media and relay data into `ChannelParams`, has the communicator create the
 * channel and files the pointer in `m_Channels` under a new id. Later operations find it by that
 * id through `WithChannel`, until `DropMediaPath` releases it. The methods share one mutex that is
 * not recursive, so one that holds it must not call another that takes it.
 */
#include "xAudio/Audio.h"

#include "xAudio/xvaudiolib/AudioCommunicator.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// Maps a percentage to the scale of 0 to 255 and cuts off the fraction: 50 gives 127. What lies
// outside is clamped, so -5 gives 0 and 120 gives 255.
int LevelOf(int percent) {
    return static_cast<int>(std::clamp(percent * 2.55, 0.0, 255.0));
}

std::string Masked(std::string_view key) {
    return std::string(key.size(), '*');
}

// Both relay flags must be set for the relay route. Otherwise media goes straight to the address
// in `media`, and `sendPrefix` stays as `ChannelParams` initialised it.
void SetRoute(ChannelParams& params, const CallMedia& media, const CallRelayInfo& relay, bool sessionVoice) {
    if (relay.Relay && relay.ViaRelayServer) {
        Log(LogModule::Audio, "Audio::Relay ");
        params.remoteAddress = relay.RelayLinkAddress;
        params.remotePort = relay.RelayLinkPort;
        params.protection.sendPrefix = ToBytes(sessionVoice ? relay.VRoutingHdr : relay.ARoutingHdr);
    } else {
        Log(LogModule::Audio, "Audio::Remote : %s:%d\n", media.RemoteAddress, media.RemotePort);
        params.remoteAddress = media.RemoteAddress;
        params.remotePort = media.RemotePort;
    }
}

// A relay key wins over the keys in `media` and serves both directions, byte for byte. With
// neither, `protection` keeps its initial profile and keys.
void SetKeys(StreamProtection& protection, const CallMedia& media, const CallRelayInfo& relay) {
    if (!relay.MediaKey.empty()) {
        Log(LogModule::Audio, "Audio::EncryptionKey = %s\n", Masked(relay.MediaKey));
        protection.profile = SrtpProfile::NullAuth;
        protection.rxKey = protection.txKey = ToBytes(relay.MediaKey);
    } else if (media.TxCrypto.Enabled) {
        Log(LogModule::Audio, "Audio::Crypto::TX [%s, %s]\n", media.TxCrypto.Suite, Masked(media.TxCrypto.Key));
        Log(LogModule::Audio, "Audio::Crypto::RX [%s, %s]\n", media.RxCrypto.Suite, Masked(media.RxCrypto.Key));
        // The TX suite decides the profile for both directions. These keys, unlike the relay's,
        // come as Base64 text.
        protection.profile = SrtpProfileOfSuite(media.TxCrypto.Suite);
        protection.rxKey = ToBytes(Base64Decode(media.RxCrypto.Key));
        protection.txKey = ToBytes(Base64Decode(media.TxCrypto.Key));
    }
}

ChannelParams ParamsOf(const CallRecord& call, const CallMedia& media, const CallRelayInfo& relay, bool sessionVoice) {
    ChannelParams params;
    params.callId = call.CallId;
    params.direction = media.SendOnly ? StreamDirection::Send : StreamDirection::Both;
    params.localPort = media.LocalPort;
    SetRoute(params, media, relay, sessionVoice);

    Log(LogModule::Audio, "Audio::Codec = %s\n", media.CodecName);
    params.setCodecByName(media.CodecName);
    params.setPayloadTypes(media.PeerPayloadType, media.PeerEventPayloadType.value_or(-1), kDefaultEventPayloadType);

    SetKeys(params.protection, media, relay);
    params.protection.headerEncrypt = media.HeaderEncrypt;
    params.sendRateFeedback = !media.PlainSipPeer && !media.ConferenceLeg;
    return params;
}

}  // namespace

Audio::Audio(std::string localAddress, std::string defaultMediaKey, SoundFailureHandler onSoundFailure)
    : m_LocalAddress(std::move(localAddress)),
      m_DefaultMediaKey(std::move(defaultMediaKey)),
      m_OnSoundFailure(std::move(onSoundFailure)) {}

Audio::~Audio() {
    Log(LogModule::Audio, "Audio::~Audio");
    // Reset by hand, so the last log line is written after the communicator is gone. No lock is
    // taken: other threads must have finished their calls by now.
    m_Communicator.reset();
    Log(LogModule::Audio, "Audio::~Audio done.");
}

// Runs `action`, a lambda or a member function pointer, with the lock held, so the channel cannot
// be released under it. Ids start at 1, so 0 finds no channel.
template <typename Action>
void Audio::WithChannel(int32_t id, Action action) {
    const std::lock_guard lock(m_Mutex);
    if (const auto channel = m_Channels.find(id); channel != m_Channels.end()) std::invoke(action, *channel->second);
}

bool Audio::Init(const AudioSettings& settings) {
    Log(LogModule::Audio, "Audio::Init Begin");
    const std::lock_guard lock(m_Mutex);
    // These pointers belong to the old communicator and would dangle once it is replaced.
    // `m_LastChannelId` runs on, so an id handed out before cannot reach a channel opened later.
    m_Channels.clear();
    m_Communicator = std::make_unique<AudioCommunicator>(m_DefaultMediaKey);
    m_Communicator->setLocalAddress(m_LocalAddress);
    m_Communicator->setSoundFailureHandler(m_OnSoundFailure);
    Configure(settings);
    if (!m_Communicator->start()) m_Communicator.reset();
    Log(LogModule::Audio, "Audio::Init End");
    return m_Communicator != nullptr;
}

void Audio::Configuration(const AudioSettings& settings) {
    const std::lock_guard lock(m_Mutex);
    if (m_Communicator) Configure(settings);
}

// The caller holds the lock and has made sure that there is a communicator.
void Audio::Configure(const AudioSettings& settings) {
    Log(LogModule::Audio, "Audio::Configuration Updated: MIC=%s, MICVOL=%s SPKR=%s SPKRVOL=%s", settings.microphone,
        settings.microphoneVolume, settings.speaker, settings.speakerVolume);
    m_Communicator->setPlaybackDevice(settings.speaker);
    m_Communicator->setCaptureDevice(settings.microphone);
    if (!settings.microphoneVolume.empty()) m_Communicator->setMicVolume(LevelOf(ToInt(settings.microphoneVolume)));
}

void Audio::CutCallPath(const CallRecord& call, CallMedia& media, const CallRelayInfo& relay, bool sessionVoice,
                        const std::string& musicPath) {
    Log(LogModule::Audio, "Audio::CutCallPath, Channel = %d Entry", media.Channel);
    if (media.Channel > 0) {
        Log(LogModule::Audio, "Audio::CutCallPath, Channel = %d Failed End", media.Channel);
        return;
    }
    media.Channel = 0;
    Log(LogModule::Audio, "Audio::Local: %s:%d\n", m_LocalAddress, media.LocalPort);
    const ChannelParams params = ParamsOf(call, media, relay, sessionVoice);

    const std::lock_guard lock(m_Mutex);
    if (AudioChannel* channel = m_Communicator ? m_Communicator->createChannel(params) : nullptr) {
        media.Channel = ++m_LastChannelId;
        m_Channels[media.Channel] = channel;
        // The channel is called directly here: `MusicOnHold` and `JoinConference` would lock the
        // mutex a second time.
        musicPath.empty() ? channel->playChannel() : channel->playChannelOnHold(musicPath);
        if (media.ConferenceLeg) channel->joinConference();
    }
    Log(LogModule::Audio, "Audio::CutCallPath, Channel = %d End", media.Channel);
}

void Audio::DropMediaPath(CallMedia& media) {
    Log(LogModule::Audio, "Audio::DropMediaPath, Channel=%d Begin", media.Channel);
    const std::lock_guard lock(m_Mutex);
    // The entry leaves the map before the channel is released, so no later lookup finds a dead
    // pointer. An unknown id yields an empty node, and nothing is released.
    const auto channel = m_Channels.extract(std::exchange(media.Channel, kNoChannel));
    // An entry exists only while there is a communicator, as `Init` empties the map before it
    // replaces one, so the pointer needs no test.
    if (channel) m_Communicator->releaseChannel(*channel.mapped());
    Log(LogModule::Audio, "Audio::DropMediaPath, Channel=%d %s", media.Channel, channel ? "End" : "Failed");
}

void Audio::HoldChannel(const CallMedia& media) {
    // `holdChannel` is also called with a path, so a bare member pointer would not do here as it
    // does for `resumeChannel`.
    WithChannel(media.Channel, [](AudioChannel& channel) { channel.holdChannel(); });
}

void Audio::ResumeChannel(const CallMedia& media) {
    WithChannel(media.Channel, &AudioChannel::resumeChannel);
}

void Audio::SetPeerReceives(const CallMedia& media, bool receives) {
    Log(LogModule::Audio, "Audio::SetPeerReceives, Channel=%d - %s", media.Channel, receives ? "true" : "false");
    WithChannel(media.Channel, [receives](AudioChannel& channel) { channel.setPeerReceives(receives); });
}

void Audio::MuteChannel(const CallMedia& media) {
    WithChannel(media.Channel, &AudioChannel::muteChannel);
}

void Audio::UnmuteChannel(const CallMedia& media) {
    WithChannel(media.Channel, &AudioChannel::unmuteChannel);
}

void Audio::JoinConference(const CallMedia& media) {
    WithChannel(media.Channel, &AudioChannel::joinConference);
}

void Audio::DTMF(int32_t channel, char digit, bool localFeedback) {
    Log(LogModule::Audio, "Audio::DTMF = %c", digit);
    const std::string_view digits(&digit, 1);
    // A positive id that is not open ends here too, without a tone on the speaker. `WithChannel`
    // takes the lock itself, so this method locks only after this branch.
    if (channel > 0) {
        WithChannel(channel, [&](AudioChannel& open) { open.sendDtmf(digits, localFeedback); });
        return;
    }
    const std::lock_guard lock(m_Mutex);
    if (m_Communicator) m_Communicator->playTones(digits);
}

void Audio::MusicOnHold(int32_t channel, bool on, const std::string& path) {
    Log(LogModule::Audio, "Audio::MusicOnHold, Channel=%d - %s", channel, path);
    WithChannel(channel, [&](AudioChannel& open) {
        if (on) {
            open.holdChannel(path);
        } else {
            open.resumeChannel();
        }
    });
}

void Audio::SetSpeakerVolume(int percent) {
    const std::lock_guard lock(m_Mutex);
    if (m_Communicator) m_Communicator->setMixerSpeakerVolume(LevelOf(percent));
}

void Audio::SetMicVolume(int percent) {
    const std::lock_guard lock(m_Mutex);
    if (m_Communicator) m_Communicator->setMicVolume(LevelOf(percent));
}

bool Audio::StartCallRecording(const std::string& path, int32_t channel, WriteFailureHandler onFailure) {
    bool started = false;
    // Capturing by reference works because `WithChannel` runs the lambda before it returns. For an
    // id that is not open it does not run, and `started` stays false.
    WithChannel(channel, [&](AudioChannel& open) { started = open.startRecording(path, std::move(onFailure)); });
    return started;
}

void Audio::StopCallRecording(int32_t channel) {
    WithChannel(channel, &AudioChannel::stopRecording);
}

void Audio::PauseCallRecording(int32_t channel, bool pause) {
    WithChannel(channel, pause ? &AudioChannel::pauseRecording : &AudioChannel::resumeRecording);
}

bool Audio::StartVoiceRecording(const std::string& path) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Communicator) return false;
    // Set before the outcome is known, so `VoiceRecordingPath` gives the path last asked for, even
    // when the recording is refused or has stopped.
    m_VoiceRecordingPath = path;
    return m_Communicator->recordFile(path);
}

void Audio::StopVoiceRecording() {
    const std::lock_guard lock(m_Mutex);
    if (m_Communicator) m_Communicator->stopFileRecording();
}

std::string Audio::VoiceRecordingPath() const {
    const std::lock_guard lock(m_Mutex);
    return m_VoiceRecordingPath;
}

}  // namespace ilumerio
