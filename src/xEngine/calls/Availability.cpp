#include "xEngine/calls/Availability.h"

#include <algorithm>
#include <optional>

#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/messages/FeatureBits.h"

namespace ilumerio {
namespace {

using enum FeatureState;

struct SessionFeature {
    CollabType type;
    FeaturePair FeatureEvent::*states;
    std::optional<FeatureBit> bit;
};

constexpr SessionFeature kSessionFeatures[] = {
    {CollabType::AppShare, &FeatureEvent::AppSharing, FeatureBit::AppShare},
    {CollabType::FileTransfer, &FeatureEvent::FileTransfer, FeatureBit::FileTransfer},
    {CollabType::DesktopShare, &FeatureEvent::DesktopSharing, std::nullopt},
    {CollabType::AudioStream, &FeatureEvent::AudioStreaming, FeatureBit::AudioStream},
    {CollabType::VideoStream, &FeatureEvent::VideoStreaming, FeatureBit::VideoStream},
    {CollabType::AlbumShare, &FeatureEvent::AlbumSharing, FeatureBit::AlbumShare},
};

template <typename Test>
auto CountRecords(const CallSet& calls, Test test) {
    return std::ranges::count_if(calls.Records, [&](const auto& item) { return test(item.second); });
}

bool IsVideoCall(const CallRecord& call) {
    return !call.Collab.IsCollab && (call.HasVideo || call.V.Layout.Conference);
}

/// Who starts an application share shows it; who starts a desktop share asks to see the other's.
bool ShowsOwnScreen(const CallRecord& call) {
    return call.Collab.Type == (call.Incoming ? CollabType::DesktopShare : CollabType::AppShare);
}

void LimitCalls(const CallSet& calls, bool hasVoicemail, FeatureEvent& features) {
    const bool exclusive = calls.HasConference(ConferenceKind::Audio) || calls.HasConference(ConferenceKind::Video) ||
                           CountRecords(calls, IsVideoCall) > 0;
    const auto audioCalls = CountRecords(calls, IsAudioCall);
    if (!exclusive && audioCalls == 0) return;

    features.CallConference = Off;
    features.Video = {Off, Off};
    if (exclusive || audioCalls >= kSessionLimit) {
        features.CallBasic = Off;
    } else if (calls.CountCalls(CollabType::Call, {CallState::Held}) == 0) {
        features.CallBasic = PutOnHold;
    } else if (hasVoicemail) {
        features.Voicemail = On;
    }
}

std::optional<FeatureBit> FeatureBitOf(const SessionDescription& offer) {
    if (offer.Collab.MediaValid) {
        const auto* feature =
            std::ranges::find(kSessionFeatures, CollabTypeOf(offer.Collab.CodecId), &SessionFeature::type);
        return feature == std::end(kSessionFeatures) ? std::nullopt : feature->bit;
    }
    if (!offer.Parties.empty()) return FeatureBit::VideoConference;
    return offer.Video.MediaValid ? FeatureBit::VideoCall : FeatureBit::AudioCall;
}

Admission AdmitSession(const CallSet& calls, const SessionDescription& offer) {
    const CollabType type = CollabTypeOf(offer.Collab.CodecId);
    const bool needsSound = SessionUsesSoundDevice(type, offer.Audio.MediaValid);
    return calls.IsAtLimit(type) || (needsSound && calls.IsAudioBusy()) ? Admission::Refuse : Admission::Ring;
}

Admission AdmitCall(const CallSet& calls, const SessionDescription& offer) {
    if (!calls.Conferences.empty()) return Admission::Refuse;

    const FeatureEvent features = ComputeFeatures(calls, false);
    if (!offer.Parties.empty() && features.Video.Conference == Off) return Admission::Refuse;
    if (offer.Video.MediaValid && features.Video.Basic == Off) return Admission::Refuse;
    if (!offer.Video.MediaValid && features.CallBasic == Off) return Admission::RefuseAsMissed;

    Admission admission = Admission::Ring;
    for (const auto& [callId, call] : calls.Records) {
        if (!UsesSoundDevice(call)) continue;
        if (call.Collab.IsCollab) return Admission::Refuse;
        if (call.State == CallState::Connected) {
            admission = Admission::Wait;
        } else if (call.State != CallState::Held) {
            return Admission::Refuse;
        }
    }
    return admission;
}

}  // namespace

FeatureEvent ComputeFeatures(const CallSet& calls, bool hasVoicemail) {
    FeatureEvent features;
    LimitCalls(calls, hasVoicemail, features);

    for (const SessionFeature& feature : kSessionFeatures) {
        const auto sessions =
            CountRecords(calls, [&](const CallRecord& call) { return call.Collab.Type == feature.type; });
        if (sessions >= kSessionLimit) (features.*feature.states).Basic = Off;
    }

    const bool sharingConference = calls.HasConference(ConferenceKind::AppShare);
    if (sharingConference || CountRecords(calls, ShowsOwnScreen) > 0) features.AppSharing.Basic = Off;
    features.AppSharing.Conference = sharingConference ? On : Off;
    return features;
}

bool MayPlaceCall(const CallSet& calls) {
    if (calls.IsAtLimit(CollabType::Call)) return false;
    return calls.Records.size() <= 1 ||
           calls.CountCalls(CollabType::Call, {CallState::Starting, CallState::Alerting, CallState::Connected}) == 0;
}

bool IsFeatureOn(std::string_view featureBits, const SessionDescription& offer) {
    const std::optional<FeatureBit> bit = FeatureBitOf(offer);
    return !bit || IsFeatureOn(featureBits, *bit);
}

Admission Admit(const CallSet& calls, const SessionDescription& offer) {
    return offer.Collab.MediaValid ? AdmitSession(calls, offer) : AdmitCall(calls, offer);
}

}  // namespace ilumerio
