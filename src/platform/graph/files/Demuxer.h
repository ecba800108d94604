#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/graph/Sample.h"

struct AVPacket;
struct AVStream;

namespace ilumerio::graph {

/// A file's bytes, wherever they are.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    /// Waits for at least one byte; 0 at the end, after a failure, and once aborted. Short of `Length`, 0 is a failure.
    virtual size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) = 0;
    virtual uint64_t Length() const = 0;

    /// Any thread may call.
    virtual void Abort() {}
};

enum class Track { Video, Audio };

/// Splits a film into the packets of its main video and audio track. Open it once; each track's `Decoder` may then
/// read from its own thread.
class Demuxer {
public:
    enum class Reach { Anywhere, NetworkOnly };

    Demuxer();
    ~Demuxer();

    /// `reach` holds for whatever a playlist names too. Certificates are verified.
    bool Open(const std::string& url, Reach reach);

    /// `container` is FFmpeg's name for it. Nothing but `source`, which must outlive this, is ever opened.
    bool Open(ByteSource& source, const char* container);

    /// Makes an open or a read give up, from any thread; false lets them go on again.
    void SetAborted(bool aborted);
    bool IsAborted() const { return m_Aborted; }

    /// Hears, on the reading thread, when the network has been silent for a while and when it goes on.
    void SetStallHandler(std::function<void(bool stalled)> handler) { m_OnStall = std::move(handler); }

    /// 0 when unknown.
    MediaTime Duration() const;

    /// Starts keeping that track's packets. Null when the film has no such track.
    const AVStream* Select(Track track);
    void Deselect(Track track);

    /// False at the end, and after a failure. While one thread reads the film, the other takes what is queued for its
    /// track; a track that has ended reads on only as far as the other's thread keeps up.
    bool Read(Track track, AVPacket& packet);
    bool HasFailed() const { return m_Failed; }

    /// From the film's start.
    MediaTime TimeOf(const AVStream& stream, int64_t timestamp) const;

private:
    struct State;

    bool OpenInput(const std::string& url, const char* container, Reach reach);
    /// Without the lock: one thread at a time reads the film.
    bool ReadNext(AVPacket& packet);
    bool OnWaiting();

    std::unique_ptr<State> m_State;
    std::atomic<bool> m_Aborted = false;
    std::atomic<bool> m_Failed = false;
    std::function<void(bool)> m_OnStall;
};

}  // namespace ilumerio::graph
