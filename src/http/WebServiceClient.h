#pragma once

#include <map>
#include <mutex>
#include <string>

#include "http/HttpClient.h"

namespace ilumerio {

/// Hears a `WebServiceClient`, on a connection's thread: one call for each `Call`, unless the client is closed first.
class WebServiceListener {
public:
    virtual ~WebServiceListener() = default;

    /// `unauthenticated` is false when no reply came at all, and else as in `HttpResponse`.
    virtual void OnCallFailed(const std::string& id, bool unauthenticated) = 0;
    virtual void OnCallResult(const std::string& id, const std::string& result) = 0;
};

/// Posts forms to the web service and takes the XML wrapping off its replies. Any thread may call.
class WebServiceClient final : private HttpClientListener {
public:
    static constexpr char kServiceNamespace[] = "urn:ilumerio:service";
    static constexpr char kDefaultNamespace[] = "urn:ilumerio:default";

    explicit WebServiceClient(WebServiceListener& owner) : m_Owner(owner) {}
    ~WebServiceClient() override { Close(); }

    /// A method's name is appended to `serviceUrl` as it stands.
    void Init(const std::string& serviceUrl, const std::string& trustedCertificate);

    /// Dropped before `Init` and after `Close`. Several calls may have one id. A `token` names the session that
    /// the service checks the fields against.
    void Call(const std::string& id, const std::string& method, FormFields parameters, const std::string& token = {});

    /// The owner hears nothing once this has returned.
    void Close();

    static std::string Unwrap(std::string reply, const std::string& method);

private:
    struct PendingCall {
        std::string id;
        std::string method;
    };

    void OnConnectFailed(const std::string& request) override { OnHttpFailure(request); }
    void OnHttpFailure(const std::string& request) override;
    void OnResponse(const std::string& request, const HttpResponse& response) override;
    std::optional<PendingCall> TakeCall(const std::string& request);

    WebServiceListener& m_Owner;
    std::mutex m_Mutex;        ///< A leaf: never held while `m_Http` or the owner is called.
    std::string m_ServiceUrl;  ///< Empty while calls are dropped.
    std::map<std::string, PendingCall> m_Pending;
    uint64_t m_Requests = 0;
    HttpClient m_Http{*this};
};

}  // namespace ilumerio
