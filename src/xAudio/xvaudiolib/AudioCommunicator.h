#pragma once

#include <thread>

#include "xAudio/mediapath/sound/SoundPort.h"
#include "xAudio/mediapath/stream/IoQueue.h"
#include "xAudio/xvaudiolib/AudioChannel.h"
#include "xAudio/xvaudiolib/ChannelParams.h"

namespace ilumerio {

/// Owns the channels, the bridge and the sound device, which runs from the first channel, file or tone until the last
/// channel or file has gone. For one thread at a time. Volumes are levels from 0 to 255.
class AudioCommunicator {
public:
    explicit AudioCommunicator(std::string defaultMediaKey);
    ~AudioCommunicator();

    // For the channels created afterwards.
    void setLocalAddress(std::string address) { m_LocalAddress = std::move(address); }
    void setVadEnabled(bool enabled) { m_DetectSilence = enabled; }
    void setPlcEnabled(bool enabled) { m_Conceal = enabled; }

    // For the next time that the sound device starts.
    void setCaptureDevice(std::string name) { m_Devices.capture = std::move(name); }
    void setPlaybackDevice(std::string name) { m_Devices.playback = std::move(name); }

    /// Before `start`.
    void setEchoMode(EchoMode mode, int tailMs) { m_Echo = {mode, tailMs}; }

    /// Before `start`: called on a thread of the sound device when the devices stopped working while in use, such as
    /// when the sound server went away. It must not block, nor call the communicator.
    void setSoundFailureHandler(SoundDevice::EndedCallback handler) { m_OnSoundFailure = std::move(handler); }

    /// Tries the sound devices, and lets go of them again without waiting for that. Until it has succeeded nothing is
    /// heard.
    bool start();

    /// The user's level, given to every call from then on. Until there is one the system's level stands.
    void setMicVolume(int level);
    std::optional<int> micVolume() const { return m_MicVolume; }
    void setMixerSpeakerVolume(int level);
    int mixerSpeakerVolume() const;
    void setMixerSpeakerMute(bool mute);
    bool mixerSpeakerMute() const;

    /// Null on failure. The channel stays the communicator's until `releaseChannel`.
    AudioChannel* createChannel(const ChannelParams& params);
    void releaseChannel(AudioChannel& channel);

    // A file cannot begin during a call. While one is running, another is ignored and gives true.
    bool playFile(const std::string& path, bool loop);
    void stopFilePlayback();
    bool recordFile(const std::string& path);
    void stopFileRecording();

    void playTones(std::string_view digits);

private:
    std::optional<StreamInfo> describeStream(const ChannelParams& params) const;
    bool canBeginFile(const std::string& path) const { return m_Channels.empty() && m_Sound && !path.empty(); }
    /// Before the sound port is touched.
    void awaitStop() const;
    bool startSound();
    void stopSoundIfIdle();
    void stopSoundMeanwhile();
    /// Whether the sound serves no more than `calls` calls, and nothing else.
    bool soundOnlyFor(size_t calls) const { return m_Channels.size() == calls && !m_Player && !m_Recorder; }

    const std::string m_DefaultMediaKey;
    std::string m_LocalAddress;
    bool m_DetectSilence = false;
    bool m_Conceal = false;
    DeviceNames m_Devices;
    EchoParams m_Echo{EchoMode::Cancel, 220};
    SoundDevice::EndedCallback m_OnSoundFailure;
    std::optional<int> m_MicVolume;

    // Each of these uses those above it.
    CodecManager m_Codecs;
    IoQueue m_IoQueue;
    Switchboard m_Board;
    BridgedPort<FilePlayerPort> m_Player;
    BridgedPort<FileWriterPort> m_Recorder;
    std::vector<std::unique_ptr<AudioChannel>> m_Channels;
    std::optional<SoundPort> m_Sound;
    /// Stops the devices that `start` tried, or that the last call or file used. Joined by `awaitStop`, which the
    /// const accessors call too.
    mutable std::thread m_Stopper;
};

}  // namespace ilumerio
