#include "media/VideoPlayerManager.h"

#include <map>
#include <thread>

#include "media/video/VideoPlayer.h"
#include "platform/system/ThisThread.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {
namespace {

/// One request, from opening to closing, on a thread of its own. It starts once its channel's previous one has gone.
class Showing {
public:
    Showing(PlayRequest request, ChannelEventSink& sink, std::unique_ptr<Showing> previous)
        : m_Request(std::move(request)), m_Sink(sink), m_Previous(std::move(previous)) {
        auto player =
            std::make_shared<VideoPlayer>([this](ChannelEventCode code) { Notify(code); }, m_Request.speaker.device);
        m_Player = player;
        m_Thread = std::jthread([this, player = std::move(player)] { Run(*player); });
    }

    ~Showing() { RequestStop(); }

    void RequestStop() {
        m_Stop.Set();
        if (const auto player = m_Player.lock()) player->Abort();
    }

private:
    void Run(VideoPlayer& player) {
        SetThisThreadName("Video player");
        m_Previous.reset();
        if (m_Stop.Wait({})) return;
        const bool started = player.Open(m_Request.url, m_Request.kind) && player.Start(m_Request.placement);
        if (started) m_Stop.Wait();
        const bool stopped = m_Stop.Wait({});
        player.Stop();
        // A stop during the opening makes it fail, but the stop is what ended it: only a failure of its own is one
        // that the viewer must be told of.
        if (stopped) {
            Notify(ChannelEventCode::PlaybackStopped);
        } else if (!started) {
            Notify(ChannelEventCode::PlaybackFailed);
        }
    }

    void Notify(ChannelEventCode code) { m_Sink.OnChannelEvent(m_Request.channel, code); }

    const PlayRequest m_Request;
    ChannelEventSink& m_Sink;
    std::unique_ptr<Showing> m_Previous;
    std::weak_ptr<VideoPlayer> m_Player;  ///< The thread owns it, and lets go of its connection and device on ending.
    SyncEvent m_Stop;
    std::jthread m_Thread;
};

class Channels final : public VideoPlayerManager {
public:
    explicit Channels(ChannelEventSink& sink) : m_Sink(sink) {}

    void Play(PlayRequest request) override {
        const std::lock_guard lock(m_Mutex);
        auto& showing = m_Showings[request.channel];
        if (showing) showing->RequestStop();
        showing = std::make_unique<Showing>(std::move(request), m_Sink, std::move(showing));
    }

    void Stop(const std::string& channel) override {
        const std::lock_guard lock(m_Mutex);
        if (const auto found = m_Showings.find(channel); found != m_Showings.end()) found->second->RequestStop();
    }

private:
    ChannelEventSink& m_Sink;
    std::mutex m_Mutex;
    std::map<std::string, std::unique_ptr<Showing>> m_Showings;
};

}  // namespace

std::unique_ptr<VideoPlayerManager> VideoPlayerManager::Create(ChannelEventSink& sink) {
    return std::make_unique<Channels>(sink);
}

}  // namespace ilumerio
