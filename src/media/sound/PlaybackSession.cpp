#include "media/sound/PlaybackSession.h"

#include "media/radio/IcyStreamClient.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

constexpr auto kServicePeriod = 20ms;

}  // namespace

bool IsInternetStream(const std::string& path) {
    return path.size() > 5 && (path.starts_with("http:") || path.starts_with("HTTP:"));
}

SoundInput SoundInput::FromPath(const std::string& path) {
    return {{SoundFileType::Wav, SoundFileType::Mp3}, [path](PlaybackListener& listener) {
                return IsInternetStream(path) ? std::make_unique<IcyStreamClient>(path, listener)
                                              : OpenFileStreamSource(path);
            }};
}

SoundInput SoundInput::FromMemory(const std::string& path, std::shared_ptr<const std::string> image) {
    SoundInput input{.openSource = [image](PlaybackListener&) { return OpenMemoryStreamSource(image); }};
    if (path.ends_with(".wav")) input.types = {SoundFileType::Wav};
    if (path.ends_with(".mp3")) input.types = {SoundFileType::Mp3};
    return input;
}

bool PlaybackSession::Play(const SoundInput& input, bool loop) {
    bool accepted = false;
    while (const auto decoder = OpenDecoderFor(input)) {
        accepted = true;
        OnPlaybackEvent(ChannelEventCode::PlaybackStarted);
        const bool played = Pump(*decoder);
        if (!played) {
            m_Output.reset();
            OnPlaybackEvent(ChannelEventCode::PlaybackFailed);
        } else if (!loop) {
            WaitUntilPending(0);
        }
        OnPlaybackEvent(ChannelEventCode::PlaybackFinished);
        // Without a device another round would only fail again. The pause keeps an empty sound from spinning; what
        // is queued plays on through it.
        if (!played || !loop || m_Stopped.Wait(kServicePeriod)) break;
    }
    m_Output.reset();
    SetSource(nullptr);
    return accepted;
}

void PlaybackSession::Stop() {
    const std::lock_guard lock(m_Mutex);
    if (IsStopped()) return;
    m_Stopped.Set();
    if (m_Source) m_Source->Abort();
    if (m_Listener) m_Listener->OnPlaybackEvent(ChannelEventCode::PlaybackStopped);
}

std::unique_ptr<AudioDecoder> PlaybackSession::OpenDecoderFor(const SoundInput& input) {
    StreamSource* source = nullptr;
    for (const SoundFileType type : input.types) {
        if (IsStopped()) break;
        if (!source || !source->Seek(0)) {
            SetSource(nullptr);
            source = SetSource(input.openSource(*this));
        }
        if (auto decoder = source ? AudioDecoder::Open(type, *source) : nullptr) return decoder;
    }
    if (!input.types.empty()) OnPlaybackEvent(ChannelEventCode::PlaybackFailed);
    return nullptr;
}

StreamSource* PlaybackSession::SetSource(std::unique_ptr<StreamSource> source) {
    // The old source goes after the lock does, since its own thread may be waiting to report.
    const std::lock_guard lock(m_Mutex);
    m_Source.swap(source);
    return IsStopped() ? nullptr : m_Source.get();
}

bool PlaybackSession::Pump(AudioDecoder& decoder) {
    const PcmFormat format = decoder.GetInfo().pcm;
    // The first piece goes in before the device starts, whose first period then plays the sound rather than silence.
    // It is read once the device is open, so that an open that fails has taken nothing from a peer's stream.
    ByteView piece;
    const auto first = [&] { return piece = decoder.Read(); };
    if (m_Output && m_Output->Format() == format) {
        m_Output->Queue(first());
    } else {
        m_Output = QueuedOutput::Open(m_Device, format, first);
    }
    if (!m_Output) return false;

    const uint64_t halfSecond = format.BytesPerSecond() / 2;
    uint64_t queued = piece.size();
    while (!piece.empty() && WaitUntilPending(halfSecond)) {
        piece = decoder.Read();
        m_Output->Queue(piece);
        queued += piece.size();
    }
    if (piece.empty()) m_Source->Finish();
    // The half sample that ends a cut file would shift every sample of the next round into noise.
    const uint64_t blockSize = format.channelCount * format.bitsPerSample / 8;
    if (queued % blockSize != 0 && WaitUntilPending(0)) m_Output->Flush();
    return !m_Output->HasFailed();
}

bool PlaybackSession::WaitUntilPending(uint64_t bytes) {
    while (!IsStopped() && !m_Output->HasFailed()) {
        if (m_Output->WaitUntilPending(bytes, kServicePeriod)) return true;
    }
    return false;
}

void PlaybackSession::Notify(const std::function<void(PlaybackListener&)>& report) {
    const std::lock_guard lock(m_Mutex);
    if (m_Listener && !IsStopped()) report(*m_Listener);
}

void PlaybackSession::OnPlaybackEvent(ChannelEventCode code) {
    if (m_Output && (code == ChannelEventCode::Buffering || code == ChannelEventCode::BufferingEnded)) {
        m_Output->SetPaused(code == ChannelEventCode::Buffering);
    }
    Notify([code](PlaybackListener& listener) { listener.OnPlaybackEvent(code); });
}

void PlaybackSession::OnStreamTitle(const std::string& title) {
    Notify([&](PlaybackListener& listener) { listener.OnStreamTitle(title); });
}

void PlaybackSession::OnStreamInfo(const IcyStreamInfo& info) {
    Notify([&](PlaybackListener& listener) { listener.OnStreamInfo(info); });
}

}  // namespace ilumerio
