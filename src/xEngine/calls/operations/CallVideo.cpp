/*
 * Adds video to a connected call, takes it away, pauses it and tells the user interface about it.
 * Adding and removing only begin here: the record gains HasVideo when the peer's answer arrives,
 * and EngineVideoRemoved clears the video later. Pausing and resuming act on the video component
 * at once and remember the state in the record.
 */
#include "activities/P2PActivityManager.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"
#include "xVideo/Video.h"

namespace ilumerio {

void xEngine::CallAdd(const std::string& callId, const VideoWindowLayout& layout) {
    Log(LogModule::Engine, "Inside CallAdd: %s.", callId);
    const auto calls = m_Calls.Lock();
    if (CallRecord* call = calls->Find(callId); call && call->State == CallState::Connected) {
        // A call that already has video, or is a collaboration, ends the request here.
        if (!IsAudioCall(*call)) return;
        // The user is told with the same notice that EngineVideoRemoved shows; the true stands for
        // a failed attempt to add video.
        if (!m_CallContext.IsReachableBuddy(call->RemoteSipId))
            return m_CallContext.Show(VideoDroppedNotice(callId, true));
        // The windows must be in the record before the adding begins, as the request hands over
        // nothing but the record.
        call->V.Layout = {layout.Local, layout.Remote};
        BeginAddingVideo(m_CallContext, *call, PortDirection::Offer);
    }
    UpdateAllowFeature();
}

void xEngine::RemoveVideoFromCall(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    const CallRecord* call = calls->Find(callId);
    const auto stack = m_Components.sipStack.Get();
    if (!stack || !call || call->State != CallState::Connected || !call->HasVideo) return;
    // The record is left alone here, so HasVideo still holds after this request.
    if (m_CallContext.IsReachableBuddy(call->RemoteSipId)) stack->RemoveVideo(callId);
}

void xEngine::EngineVideoRemoved(const VideoRemovedMessage& message) {
    const auto calls = m_Calls.Lock();
    if (CallRecord* call = calls->Find(message.CallId); call && !call->Collab.IsCollab) {
        ClearVideo(m_CallContext, *call);
        m_CallContext.Show(VideoDroppedNotice(message.CallId, message.AddingFailed));
    }
    UpdateAllowFeature();
}

void xEngine::AddVideoToUI(const std::string& callId, const VideoWindowLayout& layout) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (!call) return;
    CopyPanes(layout, call->V.Layout);
    PostToUi<UIHelperMessage>(callId, UIHelperMode::MediaAssist);
}

void xEngine::DropVideoPath(const std::string& partySipId) {
    if (const auto video = m_Components.video.Get()) video->DropMediaPath(partySipId);
    UpdateAllowFeature();
}

void xEngine::CallVideoPause(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    const auto video = m_Components.video.Get();
    // The exchange stands last so that VideoPaused is set only when the pause really goes to the
    // component. A second pause finds it already true and does nothing.
    if (video && call && call->P2P.VideoCanPause && !std::exchange(call->P2P.VideoPaused, true)) video->PauseTX();
}

void xEngine::CallVideoResume(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    const auto video = m_Components.video.Get();
    // VideoCanPause needs no check, as CallVideoPause sets the flag only where pausing is
    // possible.
    if (video && call && std::exchange(call->P2P.VideoPaused, false)) video->PlayTX();
}

void xEngine::EngineVideoStreamEnded(const VideoStreamEndedMessage& message) {
    if (const auto activities = m_Components.activities.Get()) activities->StopActivity(message.CallId);
    PostToUi<SessionEvent>(SessionCode::SessionEnded, message.CallId, CollabType::VideoStream);
    UpdateAllowFeature();
}

}  // namespace ilumerio
