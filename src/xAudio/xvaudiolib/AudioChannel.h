#pragma once

#include "xAudio/mediapath/ports/FilePlayerPort.h"
#include "xAudio/mediapath/ports/FileWriterPort.h"
#include "xAudio/mediapath/stream/MediaStream.h"
#include "xAudio/xvaudiolib/Switchboard.h"

namespace ilumerio {

/// The audio of one call: its stream, and how that is wired on the bridge. For one thread at a time.
class AudioChannel {
public:
    /// `board` must outlive the channel.
    AudioChannel(Switchboard& board, std::unique_ptr<MediaStream> stream);
    ~AudioChannel();

    /// Connects the call to the microphone and the speaker. Most operations fail before this.
    bool playChannel();

    /// Connects the call as if it had been held with the music at once: until `resumeChannel` the peer hears the file,
    /// or nothing when it cannot be played, and never the microphone.
    bool playChannelOnHold(const std::string& musicPath);

    /// Pauses both directions.
    void holdChannel();

    /// The peer hears the file and is not heard. When it cannot be played, this is a plain hold and gives false.
    bool holdChannel(const std::string& musicPath);
    void resumeChannel();

    /// Whether the far end takes our media, whatever the other operations do.
    void setPeerReceives(bool receives) { m_Stream->SetPeerReceives(receives); }

    bool muteChannel();
    void unmuteChannel();

    /// Records both sides into a WAV file. `onFailure` hears when the file can be written no further.
    bool startRecording(const std::string& path, WriteFailureHandler onFailure = {});
    bool pauseRecording() { return setRecorder(kPortDisabled); }
    bool resumeRecording() { return setRecorder(kSinkOnly); }
    bool stopRecording();

    bool sendDtmf(std::string_view digits, bool localFeedback);
    std::string getDtmf() { return m_Stream->GetDtmf(); }

    bool joinConference();
    void leaveConference();

private:
    bool addToBridge();
    bool startMusic(const std::string& path);
    bool setRecorder(PortSetting setting);

    Switchboard& m_Board;
    ConferenceBridge& m_Bridge;
    const std::unique_ptr<MediaStream> m_Stream;
    std::optional<BridgeSlot> m_Slot;
    BridgedPort<FilePlayerPort> m_Music;
    BridgedPort<FileWriterPort> m_Recorder;
};

}  // namespace ilumerio
