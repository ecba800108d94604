#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "http/HttpClient.h"
#include "media/radio/IcyParser.h"
#include "media/sound/StreamSource.h"

namespace ilumerio {

/// The audio of an internet-radio station. The first read waits for some seconds' worth; a later one that gets
/// nothing for three seconds ends the stream.
class IcyStreamClient final : public StreamSource, private HttpClientListener {
public:
    IcyStreamClient(const std::string& url, PlaybackListener& listener);
    ~IcyStreamClient() override { Abort(); }

    size_t Read(std::span<uint8_t> buffer) override;
    void Abort() override;

private:
    void OnConnectFailed(const std::string&) override { SetEnded(); }
    void OnHttpFailure(const std::string&) override { SetEnded(); }
    void OnResponse(const std::string& id, const HttpResponse& block) override;
    void SetEnded();

    /// Waits for room, which holds the station back.
    void Write(std::string_view audio);

    PlaybackListener& m_Listener;
    IcyParser m_Parser;  ///< Like the count, the connection thread's own.
    int m_Redirects = 0;

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<uint8_t> m_Audio;
    bool m_Ready = false;
    bool m_Ended = false;

    HttpClient m_Http{*this, HttpClient::Mode::SingleConnection};  ///< Last, so that its threads end first.
};

}  // namespace ilumerio
