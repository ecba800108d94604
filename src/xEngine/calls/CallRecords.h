#pragma once

#include <string>

#include "model/CallRecord.h"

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

/// Who and what an activity is about, for the UI; empty for other records.
ShareInfo ShareInfoOf(const CallRecord& call);

}  // namespace ilumerio
