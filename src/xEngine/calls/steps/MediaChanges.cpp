/*
 * Changes the media of a call that already exists: resuming it, adding video, following a peer's
 * update, or taking it over by a hand-off. Each `Begin` function marks the call and asks for
 * ports. If they are ready or refused at once, it runs its `Finish` function directly; if they are
 * pending, `xEngine::EngineMediaGateway` does so when the report arrives. Between the halves
 * `HandoffInProgress` and `RemoteSdp` hold the state, and they decide where the report goes.
 */
#include "xEngine/calls/steps/MediaChanges.h"

#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/media/MediaTunnel.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/Offering.h"
#include "xSip/stack/SipStack.h"

namespace ilumerio {
namespace {

/// The queue sees to it that the old channel has gone before the new one opens.
void ReopenVoicePath(const CallContext& context, CallRecord& call) {
    DropVoicePath(context, call);
    context.Post(CallActionEvent(CallActionCode::CutCallPath, call.CallId));
    RestoreSilence(context, call);
}

}  // namespace

bool RequestResume(const CallContext& context, const CallSet& calls, const CallRecord& call) {
    const auto stack = context.components.sipStack.Get();
    // True means only that the request has gone out; the call stays `Held` here. A second
    // connected call blocks the resume, so that two calls are not live together.
    if (!stack || call.State != CallState::Held || !context.IsReachableBuddy(call.RemoteSipId)) return false;
    if (calls.CountCalls(CollabType::Call, {CallState::Connected}) > 0) return false;
    stack->Unhold(call.CallId);
    return true;
}

void BeginAddingVideo(const CallContext& context, CallRecord& call, PortDirection direction) {
    // Set before the ports are known. `ClearVideo` takes it back if the video cannot be added.
    call.HasVideo = true;
    call.P2P.VideoPaused = call.P2P.VideoCanPause = false;
    const PortOutcome port = ChooseMediaRoute(context, call, direction, PortKind::AddedVideo);
    if (port != PortOutcome::Pending) FinishAddingVideo(context, call, direction, port == PortOutcome::Ready);
}

void FinishAddingVideo(const CallContext& context, CallRecord& call, PortDirection direction, bool hasPort) {
    const auto stack = context.components.sipStack.Get();
    const LocalStream video = AdvertisedStream(call, Stream::V);
    // The peer's offer is waiting in the stack, so answering accepts it and shows the video at
    // once.
    if (stack && hasPort && direction == PortDirection::Answer) {
        context.ports.DelPort(call.CallId);
        stack->AcceptPendingInvite(call.CallId, video);
        return context.Show(UIHelperMessage(call.CallId, UIHelperMode::ShowVideo));
    }
    // With a port, only our own offer gets this far. Its port entry is kept, as the peer has yet
    // to answer.
    if (stack && hasPort && stack->AddVideo(call.CallId, video)) return;

    // The allocator's failure reports do not say which side offered, but the stack answers only what is pending. A
    // refusal of our own offer, which crossed the far end's, leaves that one to be answered.
    if (stack && !hasPort) stack->RejectPendingInvite(call.CallId);
    ClearVideo(context, call);
    // The user hears of the failure only for video that our side offered.
    if (direction == PortDirection::Offer) context.Show(VideoDroppedNotice(call.CallId, true));
}

// Undoes the video part alone: the voice path and the state of the call stay as they are.
void ClearVideo(const CallContext& context, CallRecord& call) {
    call.HasVideo = call.P2P.VideoPaused = call.P2P.VideoCanPause = false;
    CloseMediaTunnel(context, call, Stream::V);
    context.ports.DelPort(call.CallId);
}

void BeginPeerUpdate(const CallContext& context, CallSet& calls, CallRecord& call, const SessionDescription& update) {
    call.State = CallState::Connected;
    call.HandoffInProgress = true;
    // Kept for `FinishPeerUpdate`, which needs to know what the update contained and may run only
    // after the ports arrive.
    call.RemoteSdp = update;
    CopyDescription(update, call);
    // The ports are chosen by what the update asks for, which may differ from what the call had
    // before.
    const PortKind kind = PortKindOf(update.Collab.MediaValid, HasSecondStream(update));
    const PortOutcome ports = ChooseMediaRoute(context, call, PortDirection::Answer, kind);
    if (ports != PortOutcome::Pending) FinishPeerUpdate(context, calls, call, ports == PortOutcome::Ready);
}

void FinishPeerUpdate(const CallContext& context, CallSet& calls, CallRecord& call, bool hasPorts) {
    call.HandoffInProgress = false;
    // Flag and update are cleared on every path, so a later port report is not taken for this
    // update.
    const std::optional<SessionDescription> update = std::exchange(call.RemoteSdp, std::nullopt);
    const auto stack = context.components.sipStack.Get();
    // The record already holds the peer's new description by now. A failure therefore refuses the
    // update and ends the call, rather than going back to the old media.
    if (!stack || !update || !hasPorts) {
        if (stack) stack->RejectUpdate(call.CallId);
        return EndCall(context, calls, call, EndCause::User, true);
    }

    context.ports.DelPort(call.CallId);
    stack->HandoffSucceeded(call.CallId, AdvertisedMedia(call, HasSecondStream(*update)));
    if (update->Audio.MediaValid) ReopenVoicePath(context, call);
    if (update->Collab.MediaValid) {
        // The share restarts when this message is handled, which requires a connected call;
        // `BeginPeerUpdate` has set that state.
        context.Post(ResetMediaMessage(ResetMediaMessage::kAppShare, call.CallId));
    } else if (update->Audio.MediaValid && update->Video.MediaValid) {
        context.Show(CallStateMessage(call.CallId, call.RemoteSipId, CallStateMode::VideoReattached));
    }
}

void BeginHandoff(const CallContext& context, CallSet& calls, CallRecord& call) {
    call.HandoffInProgress = true;
    const PortOutcome ports = ChooseMediaRoute(context, call, PortDirection::Offer, PortKindOf(call));
    if (ports != PortOutcome::Pending) FinishHandoff(context, calls, call, ports == PortOutcome::Ready);
}

void FinishHandoff(const CallContext& context, CallSet& calls, CallRecord& call, bool hasPorts) {
    const auto stack = context.components.sipStack.Get();
    if (!stack || !hasPorts) {
        // Cleared only on failure. On success it stays set until `ResumeAfterHandoff`, since the
        // hand-off lasts until the peer answers.
        call.HandoffInProgress = false;
        return EndCall(context, calls, call, EndCause::User, true);
    }
    // The media stay closed until the peer has answered: it still sends to the client that handed the call over.
    const LocalMedia media = AdvertisedMedia(call, HasSecondStream(call));
    if (call.Collab.IsCollab) return stack->HandoffCollaboration(call.CallId, media, OfferOf(call.Collab));
    stack->Handoff(call.CallId, media, call.SdpAttributes);
}

// Runs once the peer has accepted the hand-off. Only now are the media opened, following what the
// answer contains and not what was offered.
void ResumeAfterHandoff(const CallContext& context, CallRecord& call, const SessionDescription& answer) {
    context.ports.DelPort(call.CallId);
    call.HandoffInProgress = false;
    CopyDescription(answer, call);

    if (answer.Collab.MediaValid) {
        // The voice is opened again when the UI accepts the session.
        DropVoicePath(context, call);
        CallStateMessage share(call.CallId, call.RemoteSipId, CallStateMode::Share);
        share.Voice = answer.Audio.MediaValid;
        share.ShareMode = call.Collab.Mode;
        return context.Show(std::move(share));
    }

    // If video was offered but the answer has audio alone, the call goes on as an audio call and
    // the UI is told `AudioCall`.
    call.HasVideo = answer.Video.MediaValid;
    if (!answer.Audio.MediaValid) return;
    ReopenVoicePath(context, call);
    context.Show(CallStateMessage(call.CallId, call.RemoteSipId,
                                  call.HasVideo ? CallStateMode::VideoCall : CallStateMode::AudioCall));
}

}  // namespace ilumerio
