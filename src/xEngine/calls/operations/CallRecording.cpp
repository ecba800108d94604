/*
 * Keeps a call's recording state and path in its record and posts a RecordCall action for each
 * operation. A video call is recorded in two parts that share one base path: the video component
 * takes the picture, and AudioCallRecord takes the sound. If there is no video component, the
 * sound part still runs.
 */
#include <algorithm>

#include "platform/system/Files.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/media/Recordings.h"
#include "xEngine/xEngine.h"
#include "xVideo/Video.h"

namespace ilumerio {

// A paused recording blocks a new one too, since any state other than None counts.
bool xEngine::CanStartCallRecording() {
    return std::ranges::none_of(m_Calls.Lock()->Records, [](const auto& item) {
        return IsAudioCall(item.second) && item.second.RecordingState != RecordingState::None;
    });
}

bool xEngine::AudioCallRecord(const std::string& callId, RecordingOperation operation, const std::string& path) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (!call) return true;

    if (operation == RecordingOperation::Start) {
        call->RecordingState = RecordingState::Recording;
        call->RecordingPath = path;
    } else if (operation == RecordingOperation::Stop) {
        call->RecordingState = RecordingState::None;
        call->RecordingPath.clear();
    } else if (call->RecordingState != RecordingState::None) {
        // Pause and resume only move between Recording and Paused. A resume that finds None leaves
        // it at None, so neither can begin a recording.
        call->RecordingState =
            operation == RecordingOperation::Pause ? RecordingState::Paused : RecordingState::Recording;
    }

    CallActionEvent action(CallActionCode::RecordCall, callId);
    action.SubOperation = operation;
    action.FilePath = path;
    m_CallContext.Post(std::move(action));
    return true;
}

void xEngine::RecordVideoCallBegin(const std::string& callId) {
    CreateFolder(RecordingFolder());
    const std::string basePath = RecordingBasePath(callId);
    // The video part gets the bare base path, while the sound gets the same path with ".wav"
    // added.
    if (const auto video = m_Components.video.Get()) video->RecordCallBegin(basePath);
    AudioCallRecord(callId, RecordingOperation::Start, basePath + ".wav");
}

void xEngine::RecordVideoCallEnd(const std::string& callId) {
    if (const auto video = m_Components.video.Get()) video->RecordCallEnd();
    AudioCallRecord(callId, RecordingOperation::Stop);
}

void xEngine::SaveVideoRecording(const std::string& callId) {
    RecordingExporter::Start(callId, RecordingFolder(), m_Ui);
}

}  // namespace ilumerio
