#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "model/CallMedia.h"
#include "model/CallRelayInfo.h"
#include "platform/net/Endpoint.h"
#include "xVideo/CameraRecorder.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

class RawUdpSender;
class VideoApi;
class VideoCapabilities;
class VideoConference;

/// The engine's handle on video: one one-to-one call, one conference and one webcam recording at a time.
/// Any thread may call; the calls run one after another, and none waits for the UI thread.
class Video {
public:
    /// Touches no device. An empty name means the first camera that answers.
    explicit Video(std::string cameraName, CameraRecorderFactory makeRecorder = {},
                   CameraFaultHandler onCameraFault = {}, SilentPeerHandler onSilentPeer = {});
    virtual ~Video();

    // These count from the next path or recording on. Call `Params` after a change of camera.
    void SetCameraName(std::string name);
    void SetMicrophoneName(std::string name);

    /// Asks the camera what it can do for the codecs named in `codecs` ("H263-1998 MP4V-ES H263"), and appends the
    /// formats to offer, best first. Without a camera there still are some, so that video can be received.
    void Params(std::string_view codecs, VideoFormats& formats);

    /// Starts the video of a one-to-one call; false when there already is one. `canPause` says that it is sending.
    bool CutCallPath(const CallMedia& media, const CallRelayInfo& relay, bool& canPause);

    /// The host's side of a conference, once for each party's call.
    void CutCallPathTX(const CallMedia& media, const std::string& partySipId, const CallRelayInfo& relay);

    /// A participant's side of a conference, again whenever the layout has gained a party.
    void CutCallPathRX(const CallMedia& media, const std::string& ownSipId, const CallRelayInfo& relay);

    /// Drops one party of the conference, or with an empty id all video. Either ends a call recording.
    void DropMediaPath(const std::string& partySipId);

    // Resume and pause the own picture of the one-to-one call.
    void PlayTX();
    void PauseTX();

    /// Records the one-to-one call: what is sent to "<path>_00.xcv", what arrives to "<path>_01.xcv".
    void RecordCallBegin(const std::string& path);

    /// Both files are complete on return.
    void RecordCallEnd();

    /// Records camera and microphone to `path`. False when that fails or a recording is running.
    bool StartVideoRecording(const std::string& path, const VideoPane& preview);

    /// False when the recording that ran could not be finished: its file is gone, and so is the last path.
    bool StopVideoRecording();
    std::string LastRecordingPath() const;

private:
    bool OpenCall(const CallMedia& media, const CallRelayInfo& relay);

    /// While the call's own picture is not sent, nothing else would leave its port: a NAT would forget the way in,
    /// and the peer's picture would stop.
    void KeepPortOpenWhileSilent();
    bool CheckCameraPresent() const;
    bool EndWebcamRecording();

    const CameraRecorderFactory m_MakeRecorder;
    const CameraFaultHandler m_OnCameraFault;
    const SilentPeerHandler m_OnSilentPeer;

    mutable std::mutex m_Mutex;
    std::string m_CameraName;
    std::string m_MicrophoneName;
    std::string m_LastRecordingPath;
    std::unique_ptr<VideoCapabilities> m_Capabilities;
    std::unique_ptr<VideoApi> m_VideoApi;
    Endpoint m_CallDestination;  ///< Where the call's video goes: the peer, or the relay.
    std::unique_ptr<RawUdpSender> m_KeepAlive;
    std::unique_ptr<VideoConference> m_Conference;
    std::unique_ptr<CameraRecorder> m_Recorder;
};

}  // namespace ilumerio
