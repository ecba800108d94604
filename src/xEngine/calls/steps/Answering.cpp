/*
 * Shows a peer's offer to the user and carries out the answer. `PresentIncoming` uses up the
 * stored offer, then notifies the UI and, for calls, rings. `AnswerCall` and `AnswerSession`
 * release the call's port entry, mark it connected and send the 200 OK, while the voice path is
 * opened by a queued action rather than directly. `BeginSession` starts the agreed session.
 */
#include "xEngine/calls/steps/Answering.h"

#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// The caller hears our music in place of a ringback, and nothing of the room until the user answers.
void PlayFunTone(const CallContext& context, CallRecord& call) {
    const auto stack = context.components.sipStack.Get();
    // The peer must first be told of the early media. If that fails, no path is opened and the
    // call simply rings.
    if (!stack || !stack->SessionProgress(call.CallId, AdvertisedMedia(call, false))) return;
    context.ports.DelPort(call.CallId);
    OpenVoicePath(context, call, context.host.TonePath("musiconhold.wav"));
    // A positive channel means that the path did open. `AnswerCall` reads this flag to choose
    // between resuming that channel and opening a new path.
    call.EarlyMedia = call.A.Channel > 0;
}

// Starts as an audio offer and is overridden by the first case that fits. The order matters: a
// video conference must be recognised before the plain video test, or it would be announced as an
// ordinary video call.
SessionEvent OfferNotice(const CallRecord& call, const SessionDescription& offer) {
    SessionEvent notice(SessionCode::AudioOffered, call.CallId, call.Collab.Type);
    notice.From = call.RemoteSipId;
    if (call.Collab.IsCollab) {
        notice.Code = SessionCode::SessionOffered;
        notice.Share = ShareInfoOf(call);
        // The number of pictures of an album, or the size of a file, which the user weighs before accepting.
        if (call.Collab.Type == CollabType::AlbumShare || call.Collab.Type == CollabType::FileTransfer)
            notice.Share.FileSize = call.Collab.FileSize;
        if (!IsActivity(call.Collab.Type)) {
            notice.Share.Voice = call.SessionHasVoice;
            notice.Share.Mode = offer.Collab.Mode;
            notice.Share.DesktopShare = offer.Collab.DesktopShare;
        }
    } else if (call.Collab.VideoConference) {
        notice.Code = SessionCode::VideoConferenceOffered;
        notice.ConfSession = ConferenceKind::Video;
        notice.ConfFlag = offer.AutoEngage;
        for (const auto& [position, party] : call.V.Layout.Parties) {
            notice.ConfParties[position] = party.SipId;
        }
    } else if (call.HasVideo) {
        notice.Code = SessionCode::VideoOffered;
    } else {
        notice.Flag = offer.AudioConference;
    }
    return notice;
}

void SendOk(const CallContext& context, const CallRecord& call) {
    if (const auto stack = context.components.sipStack.Get()) {
        stack->Ok(call.CallId, AdvertisedMedia(call, HasSecondStream(call)));
    }
}

}  // namespace

void PresentIncoming(const CallContext& context, CallRecord& call) {
    // Taking the offer out of the record makes this a one-time step: a second call finds nothing
    // and returns without ringing again.
    const std::optional<SessionDescription> offer = std::exchange(call.RemoteSdp, std::nullopt);
    if (!offer) return;

    if (IsAudioCall(call)) {
        StartCallLog(call);
        // The tone is for one-to-one audio calls whose user has turned it on. An audio conference
        // offer just rings.
        if (!offer->AudioConference && context.userData.GetPreferences().FunTone == "1") PlayFunTone(context, call);
    }
    context.Show(OfferNotice(call, *offer));
    if (!call.Collab.IsCollab) StartRinging(context, call);
}

void AnswerCall(const CallContext& context, CallRecord& call) {
    context.ports.DelPort(call.CallId);
    StopTone(context, call.ToneId);
    call.State = CallState::Connected;
    MarkConnected(call);

    // First the answer: it queues the keys that the audio will need.
    Log(LogModule::Engine, "xEngine::Accept -- Sending 200 OK for call(%s) with ID %s.",
        call.HasVideo ? "VIDEO" : "AUDIO", call.CallId);
    SendOk(context, call);

    // If the fun tone opened channel 3, `EarlyMedia` is true and the action is `ResumeChannel`.
    // Otherwise it is `CutCallPath`. The flag is cleared either way, so it cannot affect a later
    // step.
    const bool alreadyOpen = std::exchange(call.EarlyMedia, false);
    CallActionEvent audio(alreadyOpen ? CallActionCode::ResumeChannel : CallActionCode::CutCallPath, call.CallId);
    audio.NotifyUi = call.HasVideo;
    context.Post(std::move(audio));
}

void AnswerSession(const CallContext& context, CallRecord& call, const SessionRequest& request, bool sendOk) {
    Log(LogModule::Engine, "xEngine::Accept--Collab for %s.", call.CallId);
    context.ports.DelPort(call.CallId);
    call.State = CallState::Connected;
    // The viewer settings of the request matter only to shares and video streams; other sessions
    // keep what their record holds.
    if (IsShare(call.Collab.Type) || call.Collab.Type == CollabType::VideoStream) CopyViewer(request, call.Collab);

    // The receiver listens before the sender learns that it may start.
    BeginSession(context, call);
    if (sendOk) SendOk(context, call);
    // Queued after the 200 OK for the same reason as in `AnswerCall`: the keys must be in the
    // queue first.
    if (call.SessionHasVoice) context.Post(CallActionEvent(CallActionCode::CutCallPath, call.CallId));
}

void BeginSession(const CallContext& context, CallRecord& call) {
    SessionEvent started(SessionCode::SessionStarted, call.CallId, call.Collab.Type);
    if (IsShare(call.Collab.Type)) {
        // A share is not started here. The UI is asked to assist, and `xEngine::MediaAssist` is
        // what starts a share.
        context.Show(UIHelperMessage(call.CallId, UIHelperMode::MediaAssist));
    } else if (IsActivity(call.Collab.Type)) {
        StartActivity(context, call);
        started.Share = ShareInfoOf(call);
        started.Share.Extra = call.Incoming ? "Receiving" : "Sending";
    }
    context.Show(std::move(started));
}

}  // namespace ilumerio
