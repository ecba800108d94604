#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "http/HttpClient.h"
#include "media/radio/IcyParser.h"
#include "media/sound/StreamSource.h"

namespace ilumerio {

/// The audio of an internet-radio station. The first read waits for some seconds' worth, and ends the stream when the
/// station sends nothing for ten seconds before that; a later one that gets nothing for three seconds ends it too.
class IcyStreamClient final : public StreamSource, private HttpClientListener {
public:
    IcyStreamClient(const std::string& url, PlaybackListener& listener);
    ~IcyStreamClient() override { Abort(); }

    size_t Read(std::span<uint8_t> buffer) override;
    void Abort() override;

    /// Back to the first byte of audio, while the reads have not gone far: so that one connection serves every decoder
    /// that is tried on the station.
    bool Seek(uint64_t position) override;

private:
    void OnConnectFailed(const std::string&) override { SetEnded(); }
    void OnHttpFailure(const std::string&) override { SetEnded(); }
    void OnResponse(const std::string& id, const HttpResponse& block) override;
    void SetEnded();

    /// Waits for room, which holds the station back.
    void Write(std::string_view audio);

    size_t Unread() const { return m_Audio.size() - m_ReadPosition; }

    PlaybackListener& m_Listener;
    IcyParser m_Parser;  ///< Like the count, the connection thread's own.
    int m_Redirects = 0;

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<uint8_t> m_Audio;  ///< From `m_ReadPosition` on, what has not been read.
    size_t m_ReadPosition = 0;
    bool m_Rewindable = true;  ///< Nothing that was read has been dropped yet.
    uint64_t m_Arrived = 0;    ///< Blocks of the answer, as a sign of life.
    bool m_Ready = false;
    bool m_Ended = false;

    HttpClient m_Http{*this, HttpClient::Mode::SingleConnection};  ///< Last, so that its threads end first.
};

}  // namespace ilumerio
