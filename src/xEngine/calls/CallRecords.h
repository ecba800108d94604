#pragma once

#include <string>

#include "model/CallRecord.h"
#include "xEngine/ports/PortAllocator.h"

/// Making and reading call records.
namespace ilumerio {

/// The two streams of a record: a call's audio and video, or a session's data and voice.
enum class Stream { A, V };

/// A record with a fresh media key, started now.
CallRecord NewCallRecord();

/// The peer is no buddy and may be any SIP endpoint: it gets standard RTP, without our media key.
void MarkPlainSipPeer(CallRecord& call);

inline CallMedia& MediaOf(CallRecord& call, Stream stream) {
    return stream == Stream::A ? call.A : call.V;
}

/// The stream that the audio engine carries.
inline Stream VoiceStream(const CallRecord& call) {
    return call.SessionHasVoice ? Stream::V : Stream::A;
}

inline CallMedia& VoiceOf(CallRecord& call) {
    return MediaOf(call, VoiceStream(call));
}

inline bool HasSecondStream(const CallRecord& call) {
    return call.HasVideo || call.SessionHasVoice;
}

inline PortKind PortKindOf(bool session, bool secondStream) {
    if (session) return secondStream ? PortKind::SessionWithVoice : PortKind::Session;
    return secondStream ? PortKind::VideoCall : PortKind::AudioCall;
}

inline PortKind PortKindOf(const CallRecord& call) {
    return PortKindOf(call.Collab.IsCollab, HasSecondStream(call));
}

/// The stream that the first, or only, ports of a request are for.
inline Stream FirstStreamOf(PortKind kind) {
    return kind == PortKind::AddedVideo ? Stream::V : Stream::A;
}

/// Offered to the user, and not answered yet.
inline bool IsRinging(const CallRecord& call) {
    return call.Incoming && call.State == CallState::Alerting;
}

inline bool IsAudioCall(const CallRecord& call) {
    return !call.Collab.IsCollab && !call.HasVideo;
}

/// Run by the sharing controller.
inline bool IsShare(CollabType type) {
    return type == CollabType::AppShare || type == CollabType::DesktopShare;
}

/// Run by the activity manager: files, streams and albums.
inline bool IsActivity(CollabType type) {
    return type != CollabType::Call && !IsShare(type);
}

inline bool SessionUsesSoundDevice(CollabType type, bool withVoice) {
    return (IsShare(type) && withVoice) || type == CollabType::AudioStream || type == CollabType::VideoStream;
}

inline bool UsesSoundDevice(const CallRecord& call) {
    return !call.Collab.IsCollab || SessionUsesSoundDevice(call.Collab.Type, call.SessionHasVoice);
}

/// Takes the window, and the place in it, of a share or a streamed video.
void CopyViewer(const SessionRequest& from, CallCollabInfo& to);

/// Takes where the video is drawn. What the call knows of a conference stays.
void CopyPanes(const VideoWindowLayout& from, VideoWindowLayout& to);

/// Who and what an activity is about, for the UI; empty for other records.
ShareInfo ShareInfoOf(const CallRecord& call);

}  // namespace ilumerio
