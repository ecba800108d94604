#include "xVideo/Video.h"

#include "network/nat/RawUdpSender.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"
#include "xVideo/VideoCallPath.h"
#include "xVideo/VideoRoute.h"
#include "xVideo/capture/CaptureDevices.h"
#include "xVideo/capture/VideoCapabilities.h"
#include "xVideo/conference/VideoConference.h"

namespace ilumerio {
namespace {

constexpr int kPeerRecordingPart = 1;

CameraFaultHandler Logged(CameraFaultHandler handler) {
    return [handler = std::move(handler)](graph::CameraFault fault) {
        Log(LogModule::Video, "Video: the camera is %s", graph::NameOf(fault));
        if (handler) handler(fault);
    };
}

/// A call goes on with voice, whatever becomes of its video.
template <typename Step>
void CutPath(const char* name, Step step) {
    Log(LogModule::Video, "Video::%s() begin", name);
    try {
        step();
    } catch (const std::exception& error) {
        Log(LogModule::Video, "Video::%s() failed: %s", name, error.what());
    }
    Log(LogModule::Video, "Video::%s() end", name);
}

}  // namespace

Video::Video(std::string cameraName, CameraRecorderFactory makeRecorder, CameraFaultHandler onCameraFault,
             SilentPeerHandler onSilentPeer)
    : m_MakeRecorder(std::move(makeRecorder)),
      m_OnCameraFault(Logged(std::move(onCameraFault))),
      m_OnSilentPeer(std::move(onSilentPeer)),
      m_CameraName(std::move(cameraName)),
      m_Capabilities(std::make_unique<VideoCapabilities>()),
      m_Conference(std::make_unique<VideoConference>()) {}

Video::~Video() {
    Log(LogModule::Video, "VIDEO Destructor begin");
    EndWebcamRecording();
    m_Conference.reset();
    m_KeepAlive.reset();
    m_VideoApi.reset();
    Log(LogModule::Video, "VIDEO Destructor end");
}

void Video::SetCameraName(std::string name) {
    const std::lock_guard lock(m_Mutex);
    m_CameraName = std::move(name);
}

void Video::SetMicrophoneName(std::string name) {
    const std::lock_guard lock(m_Mutex);
    m_MicrophoneName = std::move(name);
}

void Video::Params(std::string_view codecs, VideoFormats& formats) {
    const std::lock_guard lock(m_Mutex);
    Log(LogModule::Video, "Params Called.....");
    std::vector<CameraFormat> found = BuildCameraFormats(Split(codecs, ' '), m_CameraName);
    for (const CameraFormat& format : found) {
        formats.push_back({ResolutionIndexOf(format.size), format.frameRate, VideoCodecName(format.codec)});
        Log(LogModule::Video, "WD = %3d  HT = %3d  CFR = %3d  EFR = %3d  GOP = %4d  BR = %3d  CODEC = %s\n",
            format.size.width, format.size.height, format.frameRate, format.frameRate, format.gop, format.bitRate,
            formats.back().Name);
    }
    m_Capabilities->Replace(std::move(found));
}

bool Video::CutCallPath(const CallMedia& media, const CallRelayInfo& relay, bool& canPause) {
    const std::lock_guard lock(m_Mutex);
    canPause = false;
    if (m_VideoApi) return false;
    CutPath("CutCallPath", [&] { canPause = OpenCall(media, relay); });
    m_CallDestination = VideoRoute::Of(media, relay).destination;
    KeepPortOpenWhileSilent();
    return true;
}

bool Video::OpenCall(const CallMedia& media, const CallRelayInfo& relay) {
    m_VideoApi = std::make_unique<VideoApi>(m_OnCameraFault);
    if (!m_VideoApi->Initialize(true)) {
        Log(LogModule::Video, "m_VideoApi->Initialize() failed.");
        return false;
    }
    m_VideoApi->setRXSilenceNotify(m_OnSilentPeer);
    const std::optional<CameraFormat> format =
        m_Capabilities->GetVideoParameter(VideoCodecFromName(media.CodecName), VideoSize{media.Resolution});
    if (!format) {
        Log(LogModule::Video, "GetVideoParameter failed");
        return false;
    }
    const auto camera = CheckCameraPresent() ? std::optional(m_CameraName) : std::nullopt;
    return StartCallPath(*m_VideoApi, media, relay, *format, camera);
}

bool Video::CheckCameraPresent() const {
    if (VideoCaptureDevicePresent()) return true;
    Log(LogModule::Video, "m_VideoApi->verifyVideoInputDevice() == false");
    m_OnCameraFault(graph::CameraFault::Missing);
    return false;
}

void Video::KeepPortOpenWhileSilent() {
    if (!m_VideoApi || m_VideoApi->IsSending() || !m_CallDestination.IsSet() || !m_VideoApi->Socket()) {
        m_KeepAlive.reset();
    } else if (!m_KeepAlive) {
        m_KeepAlive = std::make_unique<RawUdpSender>(m_VideoApi->Socket(), m_CallDestination);
        m_KeepAlive->Start();
    }
}

void Video::CutCallPathTX(const CallMedia& media, const std::string& partySipId, const CallRelayInfo& relay) {
    const std::lock_guard lock(m_Mutex);
    CutPath("CutCallPathTX", [&] {
        m_Conference->AddAsHost(media, partySipId, relay,
                                {m_CameraName, m_Capabilities->CameraFrameRate(), true, m_OnCameraFault});
    });
}

void Video::CutCallPathRX(const CallMedia& media, const std::string& ownSipId, const CallRelayInfo& relay) {
    const std::lock_guard lock(m_Mutex);
    CutPath("CutCallPathRX", [&] {
        // A one-to-one call keeps the camera.
        const bool usable = !m_VideoApi && (m_Conference->IsOpen() || CheckCameraPresent());
        m_Conference->Attend(media, ownSipId, relay,
                             {m_CameraName, m_Capabilities->CameraFrameRate(), usable, m_OnCameraFault});
    });
}

void Video::DropMediaPath(const std::string& partySipId) {
    const std::lock_guard lock(m_Mutex);
    Log(LogModule::Video, "Video::DropMediaPath( {%s} ) begin", partySipId);
    if (m_VideoApi) m_VideoApi->stopRecording();
    if (partySipId.empty()) {
        m_Conference = std::make_unique<VideoConference>();
        m_KeepAlive.reset();
        m_VideoApi.reset();
    } else {
        m_Conference->DropParty(partySipId);
    }
    Log(LogModule::Video, "Video::DropMediaPath() end");
}

void Video::PlayTX() {
    const std::lock_guard lock(m_Mutex);
    Log(LogModule::Video, "Calling m_VideoApi->PlayTX.");
    if (m_VideoApi) m_VideoApi->PlayTX();
    KeepPortOpenWhileSilent();
}

void Video::PauseTX() {
    const std::lock_guard lock(m_Mutex);
    Log(LogModule::Video, "Calling m_VideoApi->PauseTX.");
    if (m_VideoApi) m_VideoApi->PauseTX();
    KeepPortOpenWhileSilent();
}

void Video::RecordCallBegin(const std::string& path) {
    const std::lock_guard lock(m_Mutex);
    if (m_VideoApi && !m_VideoApi->startRecording(path, kPeerRecordingPart))
        Log(LogModule::Video, "Video::RecordCallBegin failed for %s", path);
}

void Video::RecordCallEnd() {
    const std::lock_guard lock(m_Mutex);
    if (m_VideoApi) m_VideoApi->stopRecording();
}

bool Video::StartVideoRecording(const std::string& path, const VideoPane& preview) {
    const std::lock_guard lock(m_Mutex);
    if (m_Recorder || !m_MakeRecorder) return false;
    std::unique_ptr<CameraRecorder> recorder = m_MakeRecorder();
    if (!recorder || !recorder->Start({preview, path, m_MicrophoneName, m_CameraName}) || !recorder->Run())
        return false;
    m_Recorder = std::move(recorder);
    m_LastRecordingPath = path;
    return true;
}

bool Video::StopVideoRecording() {
    const std::lock_guard lock(m_Mutex);
    return EndWebcamRecording();
}

bool Video::EndWebcamRecording() {
    const std::unique_ptr<CameraRecorder> recorder = std::move(m_Recorder);
    if (!recorder || recorder->Stop()) return true;
    Log(LogModule::Video, "Video::StopVideoRecording could not finish %s", m_LastRecordingPath);
    m_LastRecordingPath.clear();
    return false;
}

std::string Video::LastRecordingPath() const {
    const std::lock_guard lock(m_Mutex);
    return m_LastRecordingPath;
}

}  // namespace ilumerio
