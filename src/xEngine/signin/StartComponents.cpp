// The second stage of signing in: the media components and the SIP stack, and keeping them in step with the settings.

#include "activities/P2PActivityManager.h"
#include "media/SoundPlayer.h"
#include "media/VideoPlayerManager.h"
#include "media/recording/WebcamRecorder.h"
#include "model/VideoFormat.h"
#include "network/DnsResolver.h"
#include "sharing/DesktopShareController.h"
#include "xAudio/Audio.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/components/NetworkAdapter.h"
#include "xEngine/components/StackAdapter.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"
#include "xVideo/Video.h"

namespace ilumerio {
namespace {

AudioSettings AudioSettingsOf(const MasterConfigAvSettings& av) {
    return {av.Speaker, av.SpeakerVolume, av.Mic, av.MicVolume};
}

/// With a ring-back tone of the user's own, the engine answers an offer with early media in place of a plain 180.
bool SuppressesRinging(const UserPrefsBlock& preferences) {
    return preferences.FunTone != "0";
}

}  // namespace

SpeakerSettings xEngine::Speaker() const {
    const MasterConfigAvSettings av = m_Config.GetAV();
    return {av.Speaker, ToInt(av.SpeakerVolume)};
}

void xEngine::StartMedia() {
    const MasterConfigAvSettings av = m_Config.GetAV();
    const auto reportSound = [ui = m_Ui] { ui->Post(std::make_unique<SoundFaultMessage>()); };
    auto audio = std::make_shared<Audio>(LocalAddress(), m_Service.mediaKey, reportSound);
    if (audio->Init(AudioSettingsOf(av))) m_Components.audio.Set(std::move(audio));

    const auto reportCamera = [ui = m_Ui](graph::CameraFault fault) {
        ui->Post(std::make_unique<CameraFaultMessage>(fault));
    };
    const auto reportSilentPeer = [ui = m_Ui] { ui->Post(std::make_unique<SilentPeerMessage>()); };
    auto video = std::make_shared<Video>(av.VideoCamera, WebcamRecorder::Create, reportCamera, reportSilentPeer);
    video->SetMicrophoneName(av.Mic);
    m_Components.video.Set(std::move(video));
    m_Components.sharing.Set(DesktopShareController::Create(*this));

    auto activities = P2PActivityManager::Create(*this);
    activities->SetConfiguration(Speaker());
    m_Components.activities.Set(std::move(activities));

    auto player = SoundPlayer::Create();
    player->Start(Speaker());
    m_Components.soundPlayer.Set(std::move(player));
    m_Components.streamPlayer.Set(VideoPlayerManager::Create(*this));
}

void xEngine::OfferVideoFormats(SipStack& stack, const std::string& codecs) {
    VideoFormats formats;
    if (const auto video = m_Components.video.Get()) video->Params(codecs, formats);
    Log(LogModule::Engine, "xEngine Created video. Codecs = %s.", codecs);
    stack.SetVideoFormats(formats);
}

void xEngine::StartSipStack() {
    SipStackConfig config = MainAccountConfig(m_Config.GetSip(), m_Adapter.Get());
    config.suppressRinging = SuppressesRinging(m_UserData.GetPreferences());

    auto stack = std::make_shared<SipStack>();
    m_SipStackFailed = false;
    OfferVideoFormats(*stack, config.videoCodecs);
    const bool started =
        stack->Start(config, m_StackAdapter.get(), m_Components.natSocket.Get().get(), m_Components.sbc.Get().get());
    // Only now may the other threads find it.
    m_Components.sipStack.Set(stack);
    if (!started) {
        PostToUi<RegisterResponseMessage>(SignInResult::NoNetwork);
        return;
    }

    stack->SetPresenceText(m_Presence.Chosen());
    if (const auto monitor = m_Components.networkMonitor.Get()) monitor->Start(m_NetworkAdapter.get());
    Post(EngineEventType::Dialout);
    PostToUi<RegisterResponseMessage>(SignInResult::Registered, kRegisteredStatus);
}

void xEngine::ConfigureDialout() {
    const auto account = m_PstnAccount.Get();
    const auto stack = m_Components.sipStack.Get();
    if (!account || !stack) return;

    SipStackConfig config = DialoutConfig(*account, m_Adapter.Get());
    config.localPort = stack->GetLocalPort();
    config.trustedCertificate = m_Service.trustedCertificate;
    config.proxyName = account->proxyAddress;
    if (!DnsResolver::Resolve(account->proxyAddress, config.proxyAddress)) config.proxyAddress.clear();
    stack->Dialout(config);
}

void xEngine::RefreshVideo() {
    Post(EngineEventType::RefreshPreferences);
}

void xEngine::RefreshPreferences() {
    const MasterConfigAvSettings av = m_Config.GetAV();
    if (const auto player = m_Components.soundPlayer.Get()) player->Configure(Speaker());
    if (const auto activities = m_Components.activities.Get()) activities->SetConfiguration(Speaker());
    if (const auto audio = m_Components.audio.Get()) audio->Configuration(AudioSettingsOf(av));
    if (const auto video = m_Components.video.Get()) {
        video->SetMicrophoneName(av.Mic);
        video->SetCameraName(av.VideoCamera);
    }
    if (const auto stack = m_Components.sipStack.Get()) {
        const std::string codecs = SipStackConfig{}.videoCodecs;
        OfferVideoFormats(*stack, codecs);
        stack->SetVideoCodecs(codecs);
        stack->SetSuppressRinging(SuppressesRinging(m_UserData.GetPreferences()));
    }
}

}  // namespace ilumerio
