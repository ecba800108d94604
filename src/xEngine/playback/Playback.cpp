// Tones, voice messages, video streams and internet radio.

#include "media/SoundPlayer.h"
#include "media/VideoPlayerManager.h"
#include "xEngine/xEngine.h"

namespace ilumerio {

void xEngine::PlayNoticeTone(const std::string& name) {
    std::string handle;
    if (const auto player = m_Components.soundPlayer.Get()) player->Play(TonePath(name), handle, {.cache = true});
}

bool xEngine::PlayVoiceMessage(const std::string& path, const std::string& id) {
    const auto player = m_Components.soundPlayer.Get();
    std::string handle = kVoiceMessagePrefix + id;
    return player && player->Play(path, handle, {});
}

void xEngine::StopVoiceMessage(const std::string& id) {
    if (const auto player = m_Components.soundPlayer.Get()) player->Stop(kVoiceMessagePrefix + id);
}

void xEngine::StopAllVoiceMessages(const std::string& handlePrefix) {
    if (const auto player = m_Components.soundPlayer.Get()) player->StopByPrefix(handlePrefix);
}

bool xEngine::PlayMediaStream(const std::string& channel, std::string url, const WindowPlacement& placement,
                              bool streaming) {
    const auto player = m_Components.streamPlayer.Get();
    if (!player) return false;
    const VideoSourceKind kind = streaming ? VideoSourceKind::Stream : VideoSourceKind::FileOrUrl;
    player->Play({channel, std::move(url), placement, kind, Speaker()});
    return true;
}

void xEngine::StopMediaStream(const std::string& channel) {
    if (const auto player = m_Components.streamPlayer.Get()) player->Stop(channel);
}

// The radio's requests go through the queue, so that a stop never overtakes the start before it.

bool xEngine::PlayInternetRadio(const std::string& url) {
    return m_Components.soundPlayer.Get() && Post<RadioMessage>(url);
}

void xEngine::StopInternetRadio() {
    PlayInternetRadio("");
}

void xEngine::EngineRadio(const RadioMessage& message) {
    const auto player = m_Components.soundPlayer.Get();
    if (!player) return;
    if (message.Url.empty()) {
        player->StopInternetRadio();
    } else {
        // Stopped first, so that nothing the old station says comes after the new one's first word.
        player->StopInternetRadio();
        m_RadioReporter.OnTuning();
        player->PlayInternetRadio(message.Url, &m_RadioReporter);
    }
}

}  // namespace ilumerio
