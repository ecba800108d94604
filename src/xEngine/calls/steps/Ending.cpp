/*
 * Takes calls and sessions apart and reports their end. `EndCall` and `EndLeg` share `TearDown`,
 * which stops the session or the recording, closes the media, tells the stack where needed and
 * removes the record last. The returned record feeds the end notice. `EndCall` then takes the call
 * out of its conference, which may close the conference too; `EndLeg` serves legs whose conference
 * is already off the list.
 */
#include "xEngine/calls/steps/Ending.h"

#include "activities/P2PActivityManager.h"
#include "sharing/DesktopShareController.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/media/MediaTunnel.h"
#include "xEngine/calls/media/Recordings.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xSip/stack/SipStack.h"

namespace ilumerio {
namespace {

// `Redirected`, `DiskFull` and `ConnectionLost` count as our own doing. The answer decides how a
// session's end is worded and who closes the video view.
bool IsByPeer(EndCause cause) {
    return cause == EndCause::Peer || cause == EndCause::PeerLost || cause == EndCause::NoAnswer;
}

void StopSession(const CallContext& context, CallRecord& call, EndCause cause, const std::string& shareKey) {
    if (IsShare(call.Collab.Type)) {
        if (const auto sharing = context.components.sharing.Get()) sharing->StopSession(shareKey, call.A.Channel, true);
    } else if (call.Collab.Type == CollabType::VideoStream && !IsByPeer(cause)) {
        context.Post(VideoStreamEndedMessage(call.CallId));
    } else if (const auto activities = context.components.activities.Get()) {
        // The peer's end may come before the report that the activity is done, which then finds no session.
        if (activities->StopActivity(call.CallId)) call.Collab.ActivityDone = true;
    }
}

void FinishLogAndRecording(const CallContext& context, const CallRecord& call, EndCause cause) {
    OfferVideoRecording(context, call);
    if (call.LogStarted && cause != EndCause::Redirected) {
        // The second argument is true for a call that was never answered: it timed out, or was
        // still alerting when it ended.
        context.Show(
            CallLogEvent(CallLogEntry(call, cause == EndCause::NoAnswer || call.State == CallState::Alerting)));
    }
    if (call.RecordingState != RecordingState::None) {
        CallActionEvent stop(CallActionCode::RecordCall);
        // The event carries its own copy of the audio stream, since the record will have left the
        // table when the queue gets to it.
        stop.Media = call.A;
        context.Post(std::move(stop));
    }
}

/// Returns the record, which is no longer in the table. With `closeVideo` the UI drops all video afterwards.
CallRecord TearDown(const CallContext& context, CallSet& calls, CallRecord& call, EndCause cause,
                    const std::string& shareKey, bool closeVideo) {
    StopTone(context, call.ToneId);
    if (call.Collab.IsCollab) {
        StopSession(context, call, cause, shareKey);
    } else {
        FinishLogAndRecording(context, call, cause);
    }
    // The steps up to the removal all read `call`, so the record must stay in the table until the
    // last line.
    DropVoicePath(context, call, closeVideo);
    CloseMediaTunnel(context, call, Stream::A);
    CloseMediaTunnel(context, call, Stream::V);
    context.ports.DelPort(call.CallId);
    // A lost peer's dialog would otherwise stay in the stack for good.
    const bool stackKnows = cause == EndCause::User || cause == EndCause::PeerLost || cause == EndCause::DiskFull ||
                            cause == EndCause::ConnectionLost;
    // After `Peer`, `NoAnswer` or `Redirected` the stack is not called.
    if (const auto stack = context.components.sipStack.Get(); stack && stackKnows) {
        stack->EndCall(call.CallId);
    }
    return context.Remove(calls, call);
}

SessionEvent EndNotice(const CallRecord& call, EndCause cause) {
    const CallCollabInfo& collab = call.Collab;
    SessionEvent notice(collab.Type == CollabType::Call ? SessionCode::CallEnded : SessionCode::SessionEnded,
                        call.CallId, collab.Type);
    notice.PeerLost = cause == EndCause::PeerLost || cause == EndCause::ConnectionLost;
    if (notice.PeerLost) notice.From = call.RemoteSipId;  // So that the UI can say whose connection broke.
    notice.DiskFull = cause == EndCause::DiskFull;
    notice.Unplayable = collab.Unplayable;
    // Calls, shares and video streams need no more. What follows tells apart the ways in which an
    // activity can end.
    if (!IsActivity(collab.Type)) return notice;

    notice.Share = ShareInfoOf(call);
    if (collab.Type == CollabType::FileTransfer && !IsByPeer(cause)) {
        notice.Share.Extra = call.Incoming ? "Receiver" : "Sender";
    }
    // An activity that never started is rejected if our side ended it and cancelled if the peer
    // did. One that started but was not done is cancelled: a file transfer broken off halfway
    // gives `SessionCancelled`. Only one that started and finished keeps `SessionEnded`.
    if (!collab.ActivityStarted && !IsByPeer(cause)) {
        notice.Code = SessionCode::SessionRejected;
    } else if (!collab.ActivityStarted || !collab.ActivityDone) {
        notice.Code = SessionCode::SessionCancelled;
    }
    return notice;
}

void ShowVideoEnded(const CallContext& context, const CallRecord& call) {
    context.Show(UIHelperMessage({}, UIHelperMode::CloseVideoCall));
    if (call.Collab.VideoConference)
        context.Show(ConferenceNotice(SessionCode::ConferenceEnded, ConferenceKind::Video));
}

}  // namespace

void EndCall(const CallContext& context, CallSet& calls, CallRecord& call, EndCause cause, bool notify) {
    // Looked up before the teardown, while the record is still there. The video view of a leg
    // belongs to its conference, so a leg never closes it here.
    const bool leg = calls.FindConferenceOfCall(call.CallId) != nullptr;
    const bool ownsVideo = call.HasVideo && !leg;
    if (ownsVideo && IsByPeer(cause)) ShowVideoEnded(context, call);

    // The share key is worked out before `TearDown` runs, because it needs both the record and the
    // conference that lists it. Video is closed in `TearDown` only for `User`, and by
    // `ShowVideoEnded` only when the peer ended the call, so the two never overlap.
    const CallRecord ended =
        TearDown(context, calls, call, cause, ShareKeyOf(calls, call), ownsVideo && cause == EndCause::User);

    // A party that hangs up has no view of its own to close.
    const bool toldByConference = leg && !ended.Collab.IsCollab && IsByPeer(cause);
    // When a party of a call conference leaves, `LeaveConference` sends the notice instead, and
    // the user is not told twice.
    if (notify && !toldByConference) context.Show(EndNotice(ended, cause));
    LeaveConference(context, calls, ended.CallId);
}

void EndLeg(const CallContext& context, CallSet& calls, CallRecord& call, const std::string& conferenceId,
            bool notify) {
    // The conference id stands in for the share key, and the cause `User` makes the stack end the
    // dialog with the peer.
    const CallRecord ended = TearDown(context, calls, call, EndCause::User, conferenceId, call.HasVideo);
    if (notify) context.Show(EndNotice(ended, EndCause::User));
}

}  // namespace ilumerio
