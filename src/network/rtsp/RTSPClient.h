#pragma once

#include "network/rtsp/RtspRequests.h"
#include "network/tcp/ClientStream.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// Hears an `RTSPClient`, on that client's thread.
class RtspClientListener {
public:
    virtual ~RtspClientListener() = default;

    /// The server is recording what is sent to that port of it, or is playing.
    virtual void OnStreamLaunched(int serverRtpPort, bool playing) = 0;

    /// The connection failed or fell silent. A refusal by the server is not reported.
    virtual void OnRtspFailure() = 0;
};

/// One session with a streaming server, set up on a thread of its own and torn down by the destructor.
class RTSPClient final : private Thread {
public:
    explicit RTSPClient(RtspClientListener& listener, TlsOptions tls = {})
        : m_Listener(listener), m_Tls(std::move(tls)) {}
    ~RTSPClient() override;

    /// Once.
    void Init(const RtspStreamParams& params);

private:
    void Run() override;
    bool Connect();

    /// The reply, when it came and is good.
    std::optional<std::string> Exchange(const std::string& request);
    std::optional<std::string> WaitForReply();
    bool Wait(PollItem& socket);
    void Fail();

    RtspClientListener& m_Listener;
    const TlsOptions m_Tls;
    RtspStreamParams m_Params;
    std::optional<RtspRequests> m_Requests;
    Poller m_Poller;
    ClientStream m_Stream;
    Clock::time_point m_Deadline;
    bool m_Launched = false;
};

}  // namespace ilumerio
