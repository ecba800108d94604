#include <algorithm>

#include "xEngine/calls/Availability.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

bool IsOfKind(const CallRecord& call, SessionKind kind) {
    switch (kind) {
    case SessionKind::Call:
        return !call.Collab.IsCollab;
    case SessionKind::FileTransfer:
        return call.Collab.Type == CollabType::FileTransfer;
    case SessionKind::AppShare:
        return call.Collab.Type == CollabType::AppShare;
    case SessionKind::DesktopShare:
        return call.Collab.Type == CollabType::DesktopShare;
    case SessionKind::VideoConference:
        return call.Collab.VideoConference;
    default:
        return false;
    }
}

}  // namespace

FeatureEvent xEngine::QueryAllowFeature() {
    FeatureEvent features = ComputeFeatures(*m_Calls.Lock(), !m_Config.GetSip().Voicemail.empty());
    features.MicLocked = m_AudioDeviceBusy;
    features.CamLocked = m_VideoDeviceBusy;
    return features;
}

void xEngine::UpdateAllowFeature() {
    // Posted under the lock, so that the last event to reach the UI is the latest.
    const auto calls = m_Calls.Lock();
    PostToUi<FeatureEvent>(QueryAllowFeature());
}

bool xEngine::IsSessionActive(SessionKind kind) {
    if (kind == SessionKind::RefreshOnly) {
        UpdateAllowFeature();
        return true;
    }
    const auto calls = m_Calls.Lock();
    if (kind == SessionKind::VideoConference && calls->HasConference(ConferenceKind::Video)) return true;
    return std::ranges::any_of(calls->Records, [&](const auto& item) { return IsOfKind(item.second, kind); });
}

bool xEngine::HasSessionWith(const std::string& sipId, CollabType type) {
    return std::ranges::any_of(m_Calls.Lock()->Records, [&](const auto& item) {
        return item.second.Collab.Type == type && item.second.RemoteSipId == sipId;
    });
}

}  // namespace ilumerio
