#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "model/CallRecord.h"
#include "xAudio/mediapath/ports/FileWriterPort.h"

namespace ilumerio {

class AudioChannel;
class AudioCommunicator;

/// The user's sound settings, as the configuration file has them. An empty name means the default device.
struct AudioSettings {
    std::string speaker;
    std::string speakerVolume;  ///< Percent.
    std::string microphone;
    std::string microphoneVolume;  ///< Percent; empty leaves the system's level as it is.
};

/// Called on a thread of the sound device when it stopped working during a call, a tone or a file. It must not block.
using SoundFailureHandler = std::function<void()>;

/// The engine's one door to call audio. Any thread may call, and nothing calls back but the `SoundFailureHandler` and
/// the `WriteFailureHandler` of a call's recording.
///
/// A call's audio is a channel, known by the positive id in `CallMedia::Channel`. An operation on an id that is not
/// open does nothing, and so does every operation before `Init` has succeeded.
class Audio {
public:
    /// `defaultMediaKey` is the deployment's key for RTP headers (`ServiceConfig::mediaKey`).
    Audio(std::string localAddress, std::string defaultMediaKey, SoundFailureHandler onSoundFailure = {});
    ~Audio();

    /// False without a microphone or a speaker.
    bool Init(const AudioSettings& settings);

    /// The microphone volume applies at once, the devices when the next call or recording starts.
    void Configuration(const AudioSettings& settings);

    /// Opens the channel and stores its id in `media`, or 0 on failure; one that has a channel is left alone.
    /// The local port and the one after it must be free. `sessionVoice` picks stream V's routing header over A's.
    /// With `musicPath` the channel opens as `MusicOnHold` leaves it, and the microphone joins only on `ResumeChannel`.
    void CutCallPath(const CallRecord& call, CallMedia& media, const CallRelayInfo& relay, bool sessionVoice,
                     const std::string& musicPath = {});

    /// Closes the channel, and leaves `kNoChannel` in `media`.
    void DropMediaPath(CallMedia& media);

    void HoldChannel(const CallMedia& media);
    void ResumeChannel(const CallMedia& media);

    /// Nothing is sent to a far end that holds the call, until it takes our media again. Holding, resuming, muting
    /// and music on hold leave this as it is.
    void SetPeerReceives(const CallMedia& media, bool receives);
    void MuteChannel(const CallMedia& media);
    void UnmuteChannel(const CallMedia& media);

    /// The calls that have joined hear each other.
    void JoinConference(const CallMedia& media);

    /// With a channel of 0 or less the digit is only played on the speaker.
    void DTMF(int32_t channel, char digit, bool localFeedback);

    /// While it is on the peer hears the WAV file, in a loop, and is not heard.
    void MusicOnHold(int32_t channel, bool on, const std::string& path);

    void SetSpeakerVolume(int percent);
    void SetMicVolume(int percent);

    /// Writes both sides of the call into a WAV file. A pause is recorded as silence. Once the file can be written no
    /// further, as on a full disk, the recording writes nothing more and tells `onFailure`, on a sound thread; it is
    /// still to be stopped, which completes the file with what reached it.
    bool StartCallRecording(const std::string& path, int32_t channel, WriteFailureHandler onFailure = {});
    void StopCallRecording(int32_t channel);
    void PauseCallRecording(int32_t channel, bool pause);

    /// Writes the microphone into a WAV file. Refused during a call.
    bool StartVoiceRecording(const std::string& path);
    void StopVoiceRecording();
    std::string VoiceRecordingPath() const;

    /// Null before `Init`. Using it bypasses this object's lock.
    AudioCommunicator* Communicator() { return m_Communicator.get(); }

private:
    void Configure(const AudioSettings& settings);

    template <typename Action>
    void WithChannel(int32_t id, Action action);

    const std::string m_LocalAddress;
    const std::string m_DefaultMediaKey;
    const SoundFailureHandler m_OnSoundFailure;

    mutable std::mutex m_Mutex;
    std::unique_ptr<AudioCommunicator> m_Communicator;
    std::map<int32_t, AudioChannel*> m_Channels;  ///< The communicator owns them.
    int32_t m_LastChannelId = 0;
    std::string m_VoiceRecordingPath;
};

}  // namespace ilumerio
