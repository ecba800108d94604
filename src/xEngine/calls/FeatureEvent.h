#pragma once

#include <string>

#include "xEngine/events/EngineEventType.h"

namespace ilumerio {

enum class FeatureState { On, Off, PutOnHold };

struct FeaturePair {
    FeatureState Basic = FeatureState::On;
    FeatureState Conference = FeatureState::On;
};

/// What the user may start now. The screens enable their buttons by it.
struct FeatureEvent final : EngineEvent {
    FeatureEvent() : EngineEvent(EngineEventType::Feature) {}

    /// The whole "ALLOWFEATURE" event.
    std::string ToXml() const override;

    /// The content of that event's data element.
    std::string FeaturesXml() const;

    FeatureState CallBasic = FeatureState::On;
    FeatureState CallConference = FeatureState::On;
    FeatureState Voicemail = FeatureState::Off;
    FeaturePair Video;
    FeaturePair FileTransfer;
    FeaturePair AppSharing;
    FeaturePair DesktopSharing;
    FeaturePair AudioStreaming;
    FeaturePair VideoStreaming;
    FeaturePair AlbumSharing;
    FeaturePair FileSharing;
    FeaturePair VoiceMessage;
    FeaturePair VideoMessage;
    bool MicLocked = false;
    bool CamLocked = false;
};

}  // namespace ilumerio
