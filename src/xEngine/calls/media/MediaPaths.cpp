/*
 * Opens, changes and closes the media behind calls. Functions such as SetHeld and SetMuted change
 * the record and post a CallActionEvent, which PerformCallAction later carries out on the audio
 * component. Voice channels are opened directly from the record, as are video paths, activities
 * and shares. Those start from a copy made by Routed, so the record itself keeps its own
 * addresses. Recording failures come back as posted events too and end in GiveUpRecording.
 */
#include "xEngine/calls/media/MediaPaths.h"

#include <algorithm>
#include <cstring>

#include "activities/P2PActivityManager.h"
#include "sharing/DesktopShareController.h"
#include "xAudio/Audio.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/media/Recordings.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xVideo/Video.h"

namespace ilumerio {
namespace {

/// What tells the parties of one share apart: the first four bytes of the call id.
int32_t PartyIdOf(const std::string& callId) {
    // Starting from zero defines the remaining bytes when the id is shorter than four.
    int32_t id = 0;
    std::memcpy(&id, callId.data(), std::min(callId.size(), sizeof id));
    return id;
}

/// The call is free to be recorded again, and the user is told. The video of a video call's recording stops with the
/// sound. After a failed start its parts go: without the sound they are no recording, and would never be offered or
/// cleared away. After a failure during the recording they stay, and are offered when the call ends.
void GiveUpRecording(const CallContext& context, const CallActionEvent& action, bool started, bool diskFull) {
    bool current = false;
    // The lock lasts only for this if statement. The video component, the file removal and the
    // notice below run without it.
    if (const auto calls = context.table.Lock(); CallRecord* call = calls->Find(action.CallId)) {
        // Unless the user has already stopped it, and started another.
        current = call->RecordingPath == action.FilePath;
        if (current) {
            call->RecordingState = RecordingState::None;
            call->RecordingPath.clear();
        }
    }
    // Only a recording at the call's own base path is treated as having a video part. One written
    // to another path leaves the video and the files alone.
    if (const std::string base = RecordingBasePath(action.CallId); current && action.FilePath == base + ".wav") {
        if (const auto video = context.components.video.Get()) video->RecordCallEnd();
        if (!started) RemoveRecordingParts(base);
    }
    // Sent even when the record has moved on to another recording, since the failed one was still
    // lost.
    SessionEvent notice(SessionCode::RecordingFailed, action.CallId);
    notice.DiskFull = diskFull;
    context.Show(std::move(notice));
}

/// Runs on a sound thread, when the recording's file can take no more: the engine stops the recording.
WriteFailureHandler StopOnWriteFailure(const CallContext& context, const CallActionEvent& action) {
    // The id and path are copied because the action is gone by the time a write fails. The host is
    // held by reference and must outlive the recording. The handler only posts: the stop comes
    // back through PerformCallAction, and its Fault leads Record to GiveUpRecording.
    return [&host = context.host, callId = action.CallId, path = action.FilePath](bool noRoom) {
        auto stop = std::make_unique<CallActionEvent>(CallActionCode::RecordCall, callId);
        stop->SubOperation = RecordingOperation::Stop;
        stop->FilePath = path;
        stop->Fault = noRoom ? RecordingFault::DiskFull : RecordingFault::NotWritten;
        host.Post(std::move(stop));
    };
}

void StartRecording(const CallContext& context, Audio& audio, const CallActionEvent& action, int32_t channel) {
    // Nothing was recorded, so started is false and the parts are removed. The start reports no
    // reason, so the user is not told of a full disk.
    if (!audio.StartCallRecording(action.FilePath, channel, StopOnWriteFailure(context, action)))
        GiveUpRecording(context, action, false, false);
}

void Record(const CallContext& context, Audio& audio, const CallActionEvent& action, int32_t channel) {
    switch (action.SubOperation) {
    case RecordingOperation::Start:
        StartRecording(context, audio, action, channel);
        break;
    case RecordingOperation::Stop:
        // Also one that failed: that completes its file with what reached it.
        audio.StopCallRecording(channel);
        // A stop without a fault changes nothing in the record here and shows no notice.
        if (action.Fault != RecordingFault::None)
            GiveUpRecording(context, action, true, action.Fault == RecordingFault::DiskFull);
        break;
    case RecordingOperation::Pause:
    case RecordingOperation::Resume:
        audio.PauseCallRecording(channel, action.SubOperation == RecordingOperation::Pause);
        break;
    }
}

// The media is a copy taken from the record or the event, so whatever the audio component does
// with it does not reach the call.
void ActOnChannel(const CallContext& context, Audio& audio, const CallActionEvent& action, CallMedia media) {
    switch (action.Action) {
    case CallActionCode::DropMediaPath:
        return audio.DropMediaPath(media);
    case CallActionCode::HoldChannel:
        return audio.HoldChannel(media);
    case CallActionCode::ResumeChannel:
        return audio.ResumeChannel(media);
    case CallActionCode::PeerHeld:
    case CallActionCode::PeerResumed:
        // One call serves both actions: PeerHeld passes false and PeerResumed true.
        return audio.SetPeerReceives(media, action.Action == CallActionCode::PeerResumed);
    case CallActionCode::MuteChannel:
        return audio.MuteChannel(media);
    case CallActionCode::UnmuteChannel:
        return audio.UnmuteChannel(media);
    case CallActionCode::SendDigit:
        return audio.DTMF(media.Channel, action.Digit, true);
    case CallActionCode::SetSpeakerVolume:
        return audio.SetSpeakerVolume(action.Volume);
    case CallActionCode::SetMicVolume:
        return audio.SetMicVolume(action.Volume);
    case CallActionCode::PlayMusicOnHold:
        return audio.MusicOnHold(media.Channel, action.MusicOn, context.host.TonePath("musiconhold.wav"));
    case CallActionCode::JoinCalls:
        return audio.JoinConference(media);
    case CallActionCode::RecordCall:
        return Record(context, audio, action, media.Channel);
    case CallActionCode::CutCallPath:
        return;  // Needs the whole record: see `OpenVoicePath`.
    }
}

}  // namespace

void OpenVoicePath(const CallContext& context, CallRecord& call, const std::string& musicPath) {
    const auto audio = context.components.audio.Get();
    // A channel above 0 counts as open, so a repeated request does not cut a second path.
    if (!audio || VoiceOf(call).Channel > 0) return;

    CallRecord routed = Routed(context, call, VoiceStream(call));
    // Cleared in the copy first, so a stale number cannot come back as the result if no channel is
    // obtained.
    VoiceOf(routed).Channel = kNoChannel;
    audio->CutCallPath(routed, VoiceOf(routed), routed.P2P, call.SessionHasVoice, musicPath);
    // Only the channel goes back to the record. The routed addresses stay in the copy.
    VoiceOf(call).Channel = VoiceOf(routed).Channel;
}

void DropVoicePath(const CallContext& context, CallRecord& call, bool notifyUi) {
    // A session without voice has no sound channel to drop.
    if (call.Collab.IsCollab && !call.SessionHasVoice) return;
    CallActionEvent drop(CallActionCode::DropMediaPath);
    // The event carries the media itself and no call id, so it can still be carried out after the
    // call's record is removed. The copy must be taken before the channel is cleared below, or the
    // event would not know what to drop.
    drop.Media = VoiceOf(call);
    drop.NotifyUi = notifyUi;
    VoiceOf(call).Channel = kNoChannel;
    context.Post(std::move(drop));
}

void SetHeld(const CallContext& context, CallRecord& call, bool held) {
    call.State = held ? CallState::Held : CallState::Connected;
    // Only the record changes at once; the channel follows when the posted event is performed.
    context.Post(CallActionEvent(held ? CallActionCode::HoldChannel : CallActionCode::ResumeChannel, call.CallId));
    // Holding and resuming both set the channel's microphone anew, so neither mute nor music outlasts them.
    call.Muted = false;
    call.MusicOnHold = false;
}

// Posts again what the record says about mute and hold, for a channel that does not reflect it
// yet. Unlike SetHeld it changes nothing in the record, so Muted survives.
void RestoreSilence(const CallContext& context, const CallRecord& call) {
    if (call.Muted) context.Post(CallActionEvent(CallActionCode::MuteChannel, call.CallId));
    if (call.State == CallState::Held) context.Post(CallActionEvent(CallActionCode::HoldChannel, call.CallId));
    if (call.PeerHolds) context.Post(CallActionEvent(CallActionCode::PeerHeld, call.CallId));
}

bool SetMuted(const CallContext& context, CallRecord& call, bool muted) {
    // False means that nothing changed and nothing was posted, either because the call is not
    // connected or because it is already in the wanted state.
    if (call.State != CallState::Connected || call.Muted == muted) return false;
    call.Muted = muted;
    context.Post(CallActionEvent(muted ? CallActionCode::MuteChannel : CallActionCode::UnmuteChannel, call.CallId));
    return true;
}

bool PerformCallAction(const CallContext& context, const CallActionEvent& action) {
    std::optional<CallMedia> media;
    if (action.CallId.empty()) {
        // Without a call id the event's own media is used, as for the drop that DropVoicePath
        // posts.
        media = action.Media;
    } else if (const auto calls = context.table.Lock(); CallRecord* call = calls->Find(action.CallId)) {
        // Done under the lock because it writes the new channel into the record. The media is
        // copied afterwards and so includes that channel.
        if (action.Action == CallActionCode::CutCallPath) OpenVoicePath(context, *call);
        media = VoiceOf(*call);
    }

    const auto audio = context.components.audio.Get();
    // The lock has been released by now. If the call was not found, media is empty and neither the
    // audio nor the screen hears of the action.
    if (audio && media) ActOnChannel(context, *audio, action, *media);
    if (media && action.NotifyUi) {
        const bool opened = action.Action == CallActionCode::CutCallPath;
        context.Show(UIHelperMessage(action.CallId, opened ? UIHelperMode::MediaAssist : UIHelperMode::CloseVideoCall));
    }
    // Tells only whether there is an audio component. An action for an unknown call still gives
    // true.
    return audio != nullptr;
}

void OpenVideoPath(const CallContext& context, CallRecord& call) {
    const auto video = context.components.video.Get();
    if (!video) return;

    const CallRecord routed = Routed(context, call, Stream::V);
    if (!call.V.Layout.Conference) {
        // VideoCanPause is overwritten only when the path was opened; after a failure the earlier
        // value stays.
        if (bool canPause = false; video->CutCallPath(routed.V, routed.P2P, canPause))
            call.P2P.VideoCanPause = canPause;
    } else if (call.Collab.VideoConference) {
        // A call offered with a party list has VideoConference set and receives here under our own
        // SIP id. A leg with only the conference layout, as MakeConferenceLayout builds it, takes
        // the sending path below with the peer's id.
        video->CutCallPathRX(routed.V, context.OwnSipId(), routed.P2P);
    } else {
        video->CutCallPathTX(routed.V, call.RemoteSipId, routed.P2P);
    }
}

void StartActivity(const CallContext& context, CallRecord& call) {
    // The flags are set even without an activities component. Clearing ActivityDone lets the same
    // record be started again.
    call.Collab.ActivityStarted = true;
    call.Collab.ActivityDone = false;
    if (const auto activities = context.components.activities.Get()) {
        activities->StartActivity(Routed(context, call, Stream::A));
    }
}

std::string ShareKeyOf(CallSet& calls, const CallRecord& call) {
    const ConferenceEntry* conference = calls.FindConferenceOfCall(call.CallId);
    // The legs of a hosted conference get one common key, so that they belong to one share.
    // StartShare tells them apart by the party id.
    return conference ? conference->ConferenceId : call.CallId;
}

void StartShare(const CallContext& context, CallRecord& call, const std::string& key) {
    const auto sharing = context.components.sharing.Get();
    if (!sharing) return;

    // A share has no sound channel in A, so the field carries the party id. It must be set before
    // Routed copies the record, or the sharing component would get the old value.
    call.A.Channel = PartyIdOf(call.CallId);
    if (call.Collab.Type == CollabType::AppShare) {
        sharing->StartAppShareSession(key, Routed(context, call, Stream::A));
    } else {
        sharing->StartDesktopShareSession(key, Routed(context, call, Stream::A));
    }
}

}  // namespace ilumerio
