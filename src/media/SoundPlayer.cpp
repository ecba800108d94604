#include "media/SoundPlayer.h"

#include <algorithm>
#include <list>
#include <thread>

#include "http/HttpClient.h"
#include "media/radio/PlaylistParser.h"
#include "media/sound/PlaybackSession.h"
#include "media/sound/SoundCache.h"
#include "platform/system/ThisThread.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

constexpr char kRadio[] = "InternetRadio";  // The playlist's request id, and the station's handle.
constexpr int kHttpOk = 200;

/// One sound with a thread of its own, so that none waits for another.
class PlaybackRecord {
public:
    PlaybackRecord(std::string soundHandle, std::string soundPath, PlaybackListener* listener,
                   const std::string& device)
        : handle(std::move(soundHandle)), path(std::move(soundPath)), m_Session(listener, device) {}

    ~PlaybackRecord() {
        if (!m_Finished) m_Session.Stop();
    }

    void Start(SoundInput input, bool loop) {
        // Each step of opening the device wakes this thread, and an ordinary thread beside busy processors waits for
        // one at each wake-up before the sound can start. It blocks between the pieces that it queues.
        m_Thread = std::jthread([this, input = std::move(input), loop] {
            SetThisThreadName("Sound");
            SetThisThreadPriority(ThreadPriority::TimeCritical);
            m_Session.Play(input, loop);
            m_Finished = true;
        });
        MakeThreadRealtime(m_Thread.native_handle());
    }

    /// Also when it could not be opened or played, so that its handle and its file are free again.
    bool IsFinished() const { return m_Finished; }

    const std::string handle;
    const std::string path;

private:
    PlaybackSession m_Session;
    std::atomic<bool> m_Finished = false;
    std::jthread m_Thread;
};

class Player final : public SoundPlayer, private HttpClientListener {
public:
    ~Player() override { StopAll(); }

    void Start(const SpeakerSettings& speaker) override { Configure(speaker); }
    void Configure(const SpeakerSettings& speaker) override { SetOutputDevice(speaker.device); }

    void SetOutputDevice(const std::string& device) override {
        const std::lock_guard lock(m_Mutex);
        m_Device = device;
    }

    bool Play(const std::string& path, std::string& handle, PlayOptions options) override {
        Stop(handle);
        const std::lock_guard lock(m_Mutex);
        m_Records.remove_if(std::mem_fn(&PlaybackRecord::IsFinished));
        if (m_Closed || (options.cache && std::ranges::count(m_Records, path, &PlaybackRecord::path) > 0)) return false;

        SoundCache::Image image = m_Cache.FindCached(path);
        if (!image && options.cache) image = m_Cache.LoadIntoCache(path);
        if (handle.empty()) handle = MakeUniqueId();
        // The radio's listener hears the station alone, and no tone that plays beside it.
        m_Records.emplace_back(handle, path, handle == kRadio ? m_RadioListener.load() : nullptr, m_Device)
            .Start(image ? SoundInput::FromMemory(path, image) : SoundInput::FromPath(path), options.loop);
        return true;
    }

    bool Stop(const std::string& handle) override {
        return handle.empty() || StopWhere([&](const std::string& other) { return other == handle; });
    }

    void StopByPrefix(const std::string& prefix) override {
        StopWhere([&](const std::string& handle) { return handle.starts_with(prefix); });
    }

    bool IsPlaying(const std::string& handle) override {
        const std::lock_guard lock(m_Mutex);
        return std::ranges::any_of(
            m_Records, [&](const PlaybackRecord& record) { return record.handle == handle && !record.IsFinished(); });
    }

    bool PlayInternetRadio(const std::string& url, PlaybackListener* listener) override {
        // The station that played must not go on under the name of one that may never answer.
        StopInternetRadio();
        m_RadioListener = listener;
        m_RadioClient.Get(kRadio, url);
        return true;
    }

    void StopInternetRadio() override {
        m_RadioClient.CancelRequest(kRadio);
        Stop(kRadio);
    }

    void StopAll() override {
        m_RadioClient.Close();
        {
            const std::lock_guard lock(m_Mutex);
            m_Closed = true;
        }
        StopByPrefix("");
    }

private:
    /// True when one of them was still playing.
    bool StopWhere(const std::function<bool(const std::string& handle)>& matches) {
        std::list<PlaybackRecord> stopped;  // Their threads are joined after the lock is released.
        const std::lock_guard lock(m_Mutex);
        for (auto next = m_Records.begin(); next != m_Records.end();) {
            if (const auto record = next++; matches(record->handle)) stopped.splice(stopped.end(), m_Records, record);
        }
        return !std::ranges::all_of(stopped, &PlaybackRecord::IsFinished);
    }

    void OnConnectFailed(const std::string&) override { ReportRadioFailure(); }
    void OnHttpFailure(const std::string&) override { ReportRadioFailure(); }

    void OnResponse(const std::string&, const HttpResponse& response) override {
        const auto entries = response.status == kHttpOk ? PlaylistParser::Parse(response.body) : std::nullopt;
        if (entries && entries->empty()) return;
        // Anything but a URL would be opened as a local file.
        if (!entries || !IsInternetStream(entries->front())) return ReportRadioFailure();
        std::string handle = kRadio;
        Play(entries->front(), handle, {});
    }

    void ReportRadioFailure() {
        if (PlaybackListener* listener = m_RadioListener) listener->OnPlaybackEvent(ChannelEventCode::PlaybackFailed);
    }

    std::mutex m_Mutex;  ///< Taken under the radio client's lock, and never the other way round.
    std::string m_Device;
    SoundCache m_Cache;
    std::list<PlaybackRecord> m_Records;
    bool m_Closed = false;

    std::atomic<PlaybackListener*> m_RadioListener = nullptr;
    HttpClient m_RadioClient{*this};
};

}  // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::Create() {
    return std::make_unique<Player>();
}

}  // namespace ilumerio
