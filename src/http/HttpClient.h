#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "http/HttpClientListener.h"
#include "http/HttpProtocolHandler.h"
#include "http/HttpRequest.h"
#include "xUtil/sync/CriticalSection.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {

/// An HTTP/1.1 client without redirects or retries. Every request has a connection and a thread of its own, and is
/// known by an id of the caller's choosing. A request that makes no progress for `HttpProtocolHandler::kIdleLimit`
/// fails: with `OnConnectFailed` while it connects, else with `OnHttpFailure`. Any thread may call, but not while it
/// holds a lock that the listener takes.
class HttpClient final : private HttpProtocolHandler::Owner {
public:
    enum class Mode {
        MultiConnection,
        SingleConnection,  ///< One request at a time, in order. A running stream gives way to the next request.
    };

    static constexpr char kCheckUrlId[] = "checkurl";

    explicit HttpClient(HttpClientListener& listener, Mode mode = Mode::MultiConnection);
    ~HttpClient() override;

    // These two apply to later requests.
    void SetProxy(const std::string& host, int port);
    void TrustCertificate(const std::string& pem);

    void Get(const std::string& id, const std::string& url, const GetOptions& options = {});
    /// Content that is moved in is sent from where it lies.
    void Post(const std::string& id, const std::string& url, PostContent content);
    void Put(const std::string& id, const std::string& url, const std::string& contentType, const std::string& body);

    /// Ends the oldest request with that id. The listener hears no more of it once this has returned.
    void CancelRequest(const std::string& id);

    /// Cancels every request.
    void Close();

    /// Waits for the next outcome of a `kCheckUrlId` request. A failure has the body "CONNECT_FAILED" or
    /// "HTTP_FAILURE".
    HttpResponse WaitForUrlCheck();

private:
    struct Request {
        std::string id;
        std::unique_ptr<HttpProtocolHandler> handler;
        bool started = false;
        bool streaming = false;
    };
    using Requests = std::list<Request>;

    void OnConnectionUp(HttpProtocolHandler& handler) override;
    void OnStreamBlock(HttpProtocolHandler& handler, std::string_view block) override;
    void OnConnectionFailed(HttpProtocolHandler& handler) override;
    void OnConnectionBroken(HttpProtocolHandler& handler) override;
    void HandleResponse(HttpProtocolHandler& handler, const HttpResponse& response) override;

    void OpenConnection(const std::string& id, HttpRequest request);
    void StartNextRequest();
    void CloseConnection(Requests::iterator request);

    /// Runs `change` under the lock and then, unless the listener is the caller, joins the ended requests' threads.
    void Change(const std::function<void()>& change);

    /// Runs `report` under the lock, unless the handler's request has ended.
    void Report(HttpProtocolHandler& handler, const std::function<void(Requests::iterator)>& report);

    /// Ends the handler's request, and lets `report` tell the listener.
    void Finish(HttpProtocolHandler& handler, const HttpResponse& outcome,
                const std::function<void(const std::string& id)>& report);

    HttpClientListener& m_Listener;
    const Mode m_Mode;

    CriticalSection m_Lock;
    HttpRoute m_Route;
    Requests m_Open;
    Requests m_Ended;
    bool m_Reporting = false;
    HttpResponse m_Check;
    Semaphore m_CheckDone;
};

}  // namespace ilumerio
