#include "http/HttpClient.h"

#include <algorithm>
#include <utility>

namespace ilumerio {

HttpClient::HttpClient(HttpClientListener& listener, Mode mode) : m_Listener(listener), m_Mode(mode) {}

HttpClient::~HttpClient() {
    Close();
}

void HttpClient::SetProxy(const std::string& host, int port) {
    const AutoLock lock(m_Lock);
    m_Route.proxyHost = host;
    m_Route.proxyPort = port;
}

void HttpClient::TrustCertificate(const std::string& pem) {
    const AutoLock lock(m_Lock);
    m_Route.trustedCertificate = pem;
}

void HttpClient::Get(const std::string& id, const std::string& url, const GetOptions& options) {
    OpenConnection(id, HttpRequest::Get(url, options));
}

void HttpClient::Post(const std::string& id, const std::string& url, PostContent content) {
    OpenConnection(id, HttpRequest::Post(url, std::move(content)));
}

void HttpClient::Put(const std::string& id, const std::string& url, const std::string& contentType,
                     const std::string& body) {
    OpenConnection(id, HttpRequest::Put(url, contentType, body));
}

void HttpClient::CancelRequest(const std::string& id) {
    Change([&] {
        if (const auto request = std::ranges::find(m_Open, id, &Request::id); request != m_Open.end())
            CloseConnection(request);
        StartNextRequest();
    });
}

void HttpClient::Close() {
    Change([this] {
        while (!m_Open.empty())
            CloseConnection(m_Open.begin());
    });
}

HttpResponse HttpClient::WaitForUrlCheck() {
    m_CheckDone.Wait();
    const AutoLock lock(m_Lock);
    return m_Check;
}

void HttpClient::OpenConnection(const std::string& id, HttpRequest request) {
    Change([&] {
        if (m_Mode == Mode::SingleConnection && !m_Open.empty() && m_Open.front().streaming)
            CloseConnection(m_Open.begin());
        Owner& owner = *this;
        m_Open.push_back({id, std::make_unique<HttpProtocolHandler>(owner, std::move(request), m_Route)});
        StartNextRequest();
    });
}

void HttpClient::StartNextRequest() {
    if (m_Open.empty()) return;
    Request& next = m_Mode == Mode::SingleConnection ? m_Open.front() : m_Open.back();
    if (!std::exchange(next.started, true)) next.handler->Start();
}

void HttpClient::CloseConnection(Requests::iterator request) {
    request->handler->Dispose();
    m_Ended.splice(m_Ended.end(), m_Open, request);
}

void HttpClient::Change(const std::function<void()>& change) {
    Requests ended;  // Destroyed after the lock is released, since their threads may be waiting for it.
    const AutoLock lock(m_Lock);
    change();
    if (!m_Reporting) ended.swap(m_Ended);
}

void HttpClient::Report(HttpProtocolHandler& handler, const std::function<void(Requests::iterator)>& report) {
    const AutoLock lock(m_Lock);
    const auto request =
        std::ranges::find_if(m_Open, [&](const Request& open) { return open.handler.get() == &handler; });
    if (request == m_Open.end()) return;
    m_Reporting = true;
    report(request);
    m_Reporting = false;
}

void HttpClient::Finish(HttpProtocolHandler& handler, const HttpResponse& outcome,
                        const std::function<void(const std::string&)>& report) {
    Report(handler, [&](Requests::iterator request) {
        CloseConnection(request);
        if (request->id == kCheckUrlId) {
            m_Check = outcome;
            m_CheckDone.Release();
        }
        report(request->id);
        StartNextRequest();
    });
}

void HttpClient::OnConnectionUp(HttpProtocolHandler& handler) {
    Report(handler, [this](Requests::iterator request) { m_Listener.OnConnected(request->id); });
}

void HttpClient::OnStreamBlock(HttpProtocolHandler& handler, std::string_view block) {
    Report(handler, [&](Requests::iterator request) {
        const bool first = !std::exchange(request->streaming, true);
        m_Listener.OnResponse(first ? request->id : "", {.body = std::string(block)});
    });
}

void HttpClient::OnConnectionFailed(HttpProtocolHandler& handler) {
    Finish(handler, {.body = "CONNECT_FAILED"}, [this](const std::string& id) { m_Listener.OnConnectFailed(id); });
}

void HttpClient::OnConnectionBroken(HttpProtocolHandler& handler) {
    Finish(handler, {.body = "HTTP_FAILURE"}, [this](const std::string& id) { m_Listener.OnHttpFailure(id); });
}

void HttpClient::HandleResponse(HttpProtocolHandler& handler, const HttpResponse& response) {
    Finish(handler, response, [&](const std::string& id) {
        // A response that came from the proxy has a body in memory even when a file was asked for.
        if (const std::string& path = handler.Request().outputPath; !path.empty() && response.body.empty()) {
            m_Listener.OnFileResponse(id, response, path);
        } else {
            m_Listener.OnResponse(id, response);
        }
    });
}

}  // namespace ilumerio
