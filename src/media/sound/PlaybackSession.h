#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "media/sound/AudioDecoder.h"
#include "media/sound/PlaybackListener.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {

/// Where a sound comes from.
struct SoundInput {
    /// Tried in turn, on one source that is rewound for each, or on a new one where it cannot be.
    std::vector<SoundFileType> types;

    /// Makes a source that reports to the given listener; null on failure.
    std::function<std::unique_ptr<StreamSource>(PlaybackListener&)> openSource;

    /// An "http:" URL of a radio station, or else a file.
    static SoundInput FromPath(const std::string& path);

    /// The type goes by the extension of `path`, in lower case only.
    static SoundInput FromMemory(const std::string& path, std::shared_ptr<const std::string> image);
};

bool IsInternetStream(const std::string& path);

/// Plays one sound on the thread that calls `Play`, until it ends or another thread calls `Stop`.
class PlaybackSession final : private PlaybackListener {
public:
    /// `listener` may be null. An empty or unknown device means the default one.
    PlaybackSession(PlaybackListener* listener, std::string device)
        : m_Listener(listener), m_Device(std::move(device)) {}

    /// False when no decoder accepts the input. Without an output device it reports started, failed and finished, and
    /// does not loop.
    bool Play(const SoundInput& input, bool loop);

    /// Makes `Play` return soon, and reports `PlaybackStopped` as the last event.
    void Stop();

private:
    std::unique_ptr<AudioDecoder> OpenDecoderFor(const SoundInput& input);
    StreamSource* SetSource(std::unique_ptr<StreamSource> source);

    /// False when the device is missing or has gone.
    bool Pump(AudioDecoder& decoder);
    bool WaitUntilPending(uint64_t bytes);
    bool IsStopped() const { return m_Stopped.Wait({}); }

    void OnPlaybackEvent(ChannelEventCode code) override;
    void OnStreamTitle(const std::string& title) override;
    void OnStreamInfo(const IcyStreamInfo& info) override;
    void Notify(const std::function<void(PlaybackListener&)>& report);

    PlaybackListener* const m_Listener;
    const std::string m_Device;
    std::unique_ptr<QueuedOutput> m_Output;  ///< The playing thread's own.

    std::mutex m_Mutex;  ///< Orders `Stop` against reports and changes of the source.
    std::unique_ptr<StreamSource> m_Source;
    SyncEvent m_Stopped;
};

}  // namespace ilumerio
