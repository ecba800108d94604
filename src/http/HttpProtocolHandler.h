#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "http/BodyFile.h"
#include "http/HttpClientListener.h"
#include "http/HttpRequest.h"
#include "http/ResponseParser.h"
#include "http/proxy/ProxyAuthenticator.h"
#include "network/tcp/ProtocolHandler.h"

namespace ilumerio {

struct HttpRoute {
    std::string proxyHost;  ///< Empty for a direct connection.
    int proxyPort = 0;
    std::string trustedCertificate;
};

/// Carries one request to its end: through the proxy's tunnel and challenges, which may take further connections.
/// It works on the thread of its latest connection.
class HttpProtocolHandler final : private ProtocolHandler {
public:
    /// A response that is kept in memory may not be larger.
    static constexpr size_t kMaxBodySize = ResponseParser::kMaxBodySize;

    /// A connection that moves nothing for this long fails, so that a server that accepts and then stays silent
    /// ends a request as one that has gone does. A slow server that keeps sending is waited for.
    static constexpr std::chrono::seconds kIdleLimit{30};

    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void OnConnectionUp(HttpProtocolHandler& handler) = 0;
        virtual void OnStreamBlock(HttpProtocolHandler& handler, std::string_view block) = 0;

        // Each of these ends the request.
        virtual void OnConnectionFailed(HttpProtocolHandler& handler) = 0;
        virtual void OnConnectionBroken(HttpProtocolHandler& handler) = 0;
        virtual void HandleResponse(HttpProtocolHandler& handler, const HttpResponse& response) = 0;
    };

    HttpProtocolHandler(Owner& owner, HttpRequest request, HttpRoute route);

    /// Waits for the connections' threads, so it must not run on one of them.
    ~HttpProtocolHandler() override;

    void Start() { Connect({}); }

    /// Any thread may call. The connection ends with the next thing it receives.
    void Dispose();

    const HttpRequest& Request() const { return m_Request; }

private:
    void OnConnected(TCP& connection) override;
    void OnConnectFailed(TCP& connection) override;
    void OnSocketError(TCP& connection) override;
    bool OnData(TCP& connection, std::string_view data, bool closed) override;
    /// None beyond the first in stream mode, whose every block goes on at once.
    size_t BytesAwaited() const override { return m_Request.stream ? 1 : m_Parser.BytesAwaited(); }

    void Connect(const std::string& authorization);
    void Send(TCP& connection, const std::string& authorization);

    // These return whether the connection goes on.
    bool PassStream(std::string_view data, bool closed);
    bool ParseResponse(TCP& connection, std::string_view data, bool closed);
    bool OnCompleteResponse(TCP& connection);
    bool Broken();

    void Parse(std::string_view data);
    bool StoreBody();
    bool UsesProxy() const { return !m_Route.proxyHost.empty(); }
    bool AwaitsTunnel() const { return UsesProxy() && m_Request.secure && !m_TunnelUp; }
    bool IsProxyChallenge() const;

    Owner& m_Owner;
    HttpRequest m_Request;
    const HttpRoute m_Route;
    ProxyAuthenticator m_Authenticator{GetProxyCredentials()};
    bool m_TunnelUp = false;

    // The response being read. The body outlives the parser, which may still be bringing in its pages.
    std::string m_Body;
    ResponseParser m_Parser;
    std::optional<BodyFile> m_File;
    std::string m_StreamStart;  ///< Held back until it is clear that it is no challenge.
    bool m_Streaming = false;

    std::mutex m_Mutex;
    std::vector<std::unique_ptr<TCP>> m_Connections;
    std::atomic<TCP*> m_Current = nullptr;
    bool m_Disposed = false;
};

}  // namespace ilumerio
