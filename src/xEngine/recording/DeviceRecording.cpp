// Recording the user's own camera and microphone, outside any call.

#include "xAudio/Audio.h"
#include "xEngine/xEngine.h"
#include "xVideo/Video.h"
#include "xVideo/capture/CaptureDevices.h"

namespace ilumerio {

// Fails when there is no video component, as well as when the component refuses.
bool xEngine::StartVideoRecording(const std::string& path, const VideoPane& preview) {
    const auto video = m_Components.video.Get();
    return video && video->StartVideoRecording(path, preview);
}

// Without a video component nothing can be recording, so this counts as a success, unlike the
// start.
bool xEngine::StopVideoRecording() {
    const auto video = m_Components.video.Get();
    return !video || video->StopVideoRecording();
}

// Empty when there is no video component.
std::string xEngine::GetVideoRecordingFile() const {
    const auto video = m_Components.video.Get();
    return video ? video->LastRecordingPath() : "";
}

bool xEngine::StartVoiceRecording(const std::string& path) {
    const auto audio = m_Components.audio.Get();
    return audio && audio->StartVoiceRecording(path);
}

void xEngine::StopVoiceRecording() {
    if (const auto audio = m_Components.audio.Get()) audio->StopVoiceRecording();
}

std::string xEngine::GetVoiceRecordingFile() const {
    const auto audio = m_Components.audio.Get();
    return audio ? audio->VoiceRecordingPath() : "";
}

// The conditional yields the flag itself, so the assignment goes to one of the two; any device but
// `Audio` counts as video. With `refresh` false the flag changes alone, and `UpdateAllowFeature`
// is left to a later call.
void xEngine::SetMediaBusy(MediaDevice device, bool busy, bool refresh) {
    (device == MediaDevice::Audio ? m_AudioDeviceBusy : m_VideoDeviceBusy) = busy;
    if (refresh) UpdateAllowFeature();
}

// The system is asked for a camera only if the video component exists.
bool xEngine::HasVideoCaptureDevice() const {
    return m_Components.video.Get() && VideoCaptureDevicePresent();
}

}  // namespace ilumerio
