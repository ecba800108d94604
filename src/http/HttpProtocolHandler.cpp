#include "http/HttpProtocolHandler.h"

#include "http/CookieStore.h"
#include "network/tcp/TCP.h"

namespace ilumerio {
namespace {

constexpr int kProxyAuthenticationRequired = 407;
constexpr std::string_view kChallengeStart = "HTTP/1.1 407";

}  // namespace

HttpProtocolHandler::HttpProtocolHandler(Owner& owner, HttpRequest request, HttpRoute route)
    : m_Owner(owner), m_Request(std::move(request)), m_Route(std::move(route)) {}

HttpProtocolHandler::~HttpProtocolHandler() {
    Dispose();
    m_Connections.clear();
}

void HttpProtocolHandler::Dispose() {
    const std::lock_guard lock(m_Mutex);
    m_Disposed = true;
    m_Current = nullptr;
}

void HttpProtocolHandler::Connect(const std::string& authorization) {
    const std::lock_guard lock(m_Mutex);
    if (m_Disposed) return;
    const TlsOptions tls{m_Request.secure ? "SSLV23" : "", m_Request.host, m_Route.trustedCertificate};
    TCP& connection = *m_Connections.emplace_back(
        std::make_unique<TCP>(static_cast<ProtocolHandler*>(this), tls, UsesProxy(), kIdleLimit));
    m_Current = &connection;
    Send(connection, authorization);
    // An unusable URL has no host, and so fails as an unknown host does.
    if (UsesProxy() && !m_Request.host.empty()) {
        connection.Start(m_Route.proxyHost, m_Route.proxyPort);
    } else {
        connection.Start(m_Request.host, m_Request.port);
    }
}

void HttpProtocolHandler::Send(TCP& connection, const std::string& authorization) {
    const bool keepsBody = m_Request.outputPath.empty();
    m_Parser = ResponseParser(AwaitsTunnel(), keepsBody);
    m_Body.clear();
    m_StreamStart.clear();
    if (AwaitsTunnel()) {
        connection.Send(m_Request.ConnectText(authorization));
    } else if (UsesProxy()) {
        connection.Send(m_Request.Text(authorization));
    } else {
        // Only a proxy can ask for the request again, so a large body goes out from where it lies.
        connection.Send(m_Request.TakeText());
    }
}

void HttpProtocolHandler::OnConnected(TCP& connection) {
    if (&connection == m_Current) m_Owner.OnConnectionUp(*this);
}

void HttpProtocolHandler::OnConnectFailed(TCP& connection) {
    if (&connection == m_Current) m_Owner.OnConnectionFailed(*this);
}

void HttpProtocolHandler::OnSocketError(TCP& connection) {
    if (&connection == m_Current) Broken();
}

bool HttpProtocolHandler::OnData(TCP& connection, std::string_view data, bool closed) {
    if (&connection != m_Current) return false;
    if (m_Streaming) return PassStream(data, closed);
    if (!m_Request.stream || AwaitsTunnel() || m_Parser.HasHead() || m_Parser.HasFailed())
        return ParseResponse(connection, data, closed);

    m_StreamStart += data;
    if (m_StreamStart.size() < kChallengeStart.size() && !closed) return true;
    // A stream's body goes on as it comes, and is never held: nothing is reserved or brought in for its length.
    m_Parser = ResponseParser(false, false);
    if (ResponseHead(m_StreamStart).Status() == kProxyAuthenticationRequired)
        return ParseResponse(connection, m_StreamStart, closed);
    m_Streaming = true;
    return PassStream(m_StreamStart, closed);
}

bool HttpProtocolHandler::PassStream(std::string_view data, bool closed) {
    if (!m_Parser.HasHead()) Parse(data);  // For its cookies.
    if (!data.empty()) m_Owner.OnStreamBlock(*this, data);
    return closed ? Broken() : m_Current != nullptr;
}

void HttpProtocolHandler::Parse(std::string_view data) {
    const bool hadHead = m_Parser.HasHead();
    m_Parser.Feed(data, m_Body);
    // What the proxy says before the tunnel is up must not set the secure server's cookies.
    if (!hadHead && m_Parser.HasHead() && !AwaitsTunnel())
        CookieStore::Instance().StoreSetCookies(m_Parser.Head(), m_Request.host);
}

bool HttpProtocolHandler::ParseResponse(TCP& connection, std::string_view data, bool closed) {
    Parse(data);
    if (closed) m_Parser.Finish();
    if (m_Parser.HasFailed() || !StoreBody()) return Broken();
    return !m_Parser.IsComplete() || OnCompleteResponse(connection);
}

bool HttpProtocolHandler::StoreBody() {
    if (m_Request.outputPath.empty() || !m_Parser.HasHead() || AwaitsTunnel() || IsProxyChallenge()) {
        return m_Body.size() <= kMaxBodySize;
    }
    if (!m_File) m_File.emplace(m_Request.outputPath, m_Parser.Head());
    return m_File->WriteBody(m_Body, m_Parser.IsComplete());
}

/// A 407 from the server itself, also through the tunnel, must never be given the proxy's credentials.
bool HttpProtocolHandler::IsProxyChallenge() const {
    return UsesProxy() && !m_TunnelUp && m_Parser.Head().Status() == kProxyAuthenticationRequired;
}

bool HttpProtocolHandler::OnCompleteResponse(TCP& connection) {
    const ResponseHead& head = m_Parser.Head();
    if (AwaitsTunnel() && head.Status() / 100 == 2) {
        m_TunnelUp = true;
        if (!connection.StartTls()) return false;
        Send(connection, {});
        return true;
    }
    if (IsProxyChallenge()) {
        using Attempt = ProxyAuthenticator::Attempt;
        const std::string body = AwaitsTunnel() ? std::string() : m_Request.Body();
        const Attempt attempt =
            AwaitsTunnel() ? Attempt{"CONNECT", m_Request.Authority()} : Attempt{m_Request.method, m_Request.url, body};
        if (const auto answer = m_Authenticator.Respond(head, attempt)) {
            answer->sameConnection ? Send(connection, answer->header) : Connect(answer->header);
            return answer->sameConnection;
        }
    }
    const bool refused = IsProxyChallenge() && m_Authenticator.HasAnswered();
    if (m_Body.empty() && !m_File) m_Body = head.Text();
    m_Owner.HandleResponse(*this, {.status = head.Status(),
                                   .contentType = head.Value("Content-Type").value_or(""),
                                   .body = std::move(m_Body),
                                   .unauthenticated = !m_Authenticator.HasPassword() || refused});
    return false;
}

bool HttpProtocolHandler::Broken() {
    // Nothing more is read: a large body's pages stop coming in, although the request may go only later.
    m_Parser = ResponseParser();
    m_Owner.OnConnectionBroken(*this);
    return false;
}

}  // namespace ilumerio
