// What the shares, transfers and players report about their channels.

#include "activities/P2PActivityManager.h"
#include "xEngine/playback/PlayerChannels.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

// Decides what a channel's report means for its call. The name is the call id, except for the two
// player channels, which have fixed names, and for album pictures, which pack three values into
// it.
void xEngine::HandleChannelEvent(const ChannelEventMessage& message) {
    const std::string& name = message.Name;
    switch (message.Code) {
    case ChannelEventCode::ShareEnded:
    case ChannelEventCode::CaptureFailed:
    case ChannelEventCode::NoSharedWindowLeft:
        // Ends the single session only when EndSharingConference returns false for this name.
        if (!EndSharingConference(name)) EndSession(name, true);
        break;
    case ChannelEventCode::ShareFailed:
        // One viewer's failure does not end a conference.
        if (!m_Calls.Lock()->FindConference(name)) EndSessionForLostConnection(name);
        break;
    case ChannelEventCode::SendCompleted:
        // The sender just notes success and keeps the session open; the receiving side ends it in
        // the case below.
        MarkActivityDone(name);
        break;
    case ChannelEventCode::ReceiveCompleted:
        // Marked before the end, so that the call record already shows success when the session
        // closes.
        MarkActivityDone(name);
        EndSession(name, true);
        break;
    case ChannelEventCode::ReceiveFailed:
        // A full disk gets its own ending. Without the activity manager the cause cannot be asked
        // for, and the session ends the ordinary way.
        if (const auto activities = m_Components.activities.Get(); activities && activities->DiskFull(name)) {
            EndSessionForFullDisk(name);
            break;
        }
        EndSession(name, true);
        break;
    case ChannelEventCode::SendFailed:
        EndSession(name, true);
        break;
    case ChannelEventCode::PlaybackFailed:
        // The window of a stream player would otherwise wait for a picture for ever.
        if (name == kVideoProfileChannel || name == kIptvChannel) {
            PostToUi<PlaybackFailedMessage>(name);
        } else if (MarkUnplayable(name)) {
            EndSession(name, true);
        }
        break;
    case ChannelEventCode::Progress:
        ReportProgress(name);
        break;
    case ChannelEventCode::PlaybackFinished:
        // Only the profile player reports its end to the UI; both players then stop their stream,
        // while a call's playback ends its session.
        if (name == kVideoProfileChannel) PostToUi<VideoProfileMessage>(name);
        if (name == kVideoProfileChannel || name == kIptvChannel) {
            StopMediaStream(name);
        } else {
            EndSession(name, true);
        }
        break;
    case ChannelEventCode::AlbumPictureStored: {
        // "call7|3|/tmp/a.png" gives call "call7", picture "3" and path "/tmp/a.png". The path
        // comes last, so a "|" inside it does no harm.
        const auto [callId, rest] = SplitAtFirst(name, "|");
        const auto [picture, path] = SplitAtFirst(rest, "|");
        PostToUi<AlbumShareStatusMessage>(picture, callId, path);
        break;
    }
    default:
        break;
    }
}

// Returns true for an incoming or unknown call, which the caller then ends. An outgoing call is
// only marked.
bool xEngine::MarkUnplayable(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (call) call->Collab.Unplayable = true;
    // The sender has told the receiver so, and leaves the end to it, so that both tell their users why.
    return !call || call->Incoming;
}

void xEngine::MarkActivityDone(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    // The call may already be gone when the report arrives; then there is nothing to mark.
    if (CallRecord* call = calls->Find(callId)) call->Collab.ActivityDone = true;
}

void xEngine::ReportProgress(const std::string& callId) {
    // Held to the end, since `call` and `session` point into the locked records.
    const auto calls = m_Calls.Lock();
    const CallRecord* call = calls->Find(callId);
    const auto activities = m_Components.activities.Get();
    // A negative file size means that there is nothing to measure progress against; zero is let
    // through.
    if (!call || !activities || call->Collab.FileSize < 0) return;
    const auto progress = static_cast<int32_t>(activities->GetProgress(callId));
    if (progress < 0) return;

    const CallCollabInfo& session = call->Collab;
    // Other session types report no progress. Streams also carry the peer's id and the type, as
    // both kinds share one message.
    if (session.Type == CollabType::FileTransfer) {
        PostToUi<FileTransferProgressMessage>(callId, progress, session.FileSize);
    } else if (session.Type == CollabType::AudioStream || session.Type == CollabType::VideoStream) {
        PostToUi<StreamingProgressMessage>(call->RemoteSipId, callId, progress, session.FileSize, session.Type);
    }
}

}  // namespace ilumerio
