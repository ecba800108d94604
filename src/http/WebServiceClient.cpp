#include "http/WebServiceClient.h"

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr int kOk = 200;

}  // namespace

void WebServiceClient::Init(const std::string& serviceUrl, const std::string& trustedCertificate) {
    m_Http.TrustCertificate(trustedCertificate);
    const std::lock_guard lock(m_Mutex);
    m_ServiceUrl = serviceUrl;
}

void WebServiceClient::Call(const std::string& id, const std::string& method, FormFields parameters,
                            const std::string& token) {
    std::unique_lock lock(m_Mutex);
    if (m_ServiceUrl.empty()) return;
    const std::string url = m_ServiceUrl + method;
    const std::string request = std::to_string(++m_Requests);
    m_Pending[request] = {id, method};
    lock.unlock();
    m_Http.Post(request, url,
                {.fields = std::move(parameters), .rawBody = token.empty() ? "" : "Authorization: Bearer " + token});
}

void WebServiceClient::Close() {
    {
        const std::lock_guard lock(m_Mutex);
        m_ServiceUrl.clear();
        m_Pending.clear();
    }
    m_Http.Close();
}

std::optional<WebServiceClient::PendingCall> WebServiceClient::TakeCall(const std::string& request) {
    const std::lock_guard lock(m_Mutex);
    auto node = m_Pending.extract(request);
    if (!node) return std::nullopt;
    return std::move(node.mapped());
}

void WebServiceClient::OnHttpFailure(const std::string& request) {
    if (const auto call = TakeCall(request)) m_Owner.OnCallFailed(call->id, false);
}

void WebServiceClient::OnResponse(const std::string& request, const HttpResponse& response) {
    const auto call = TakeCall(request);
    if (!call) return;
    if (response.status == kOk) {
        m_Owner.OnCallResult(call->id, Unwrap(response.body, call->method));
    } else {
        m_Owner.OnCallFailed(call->id, response.unauthenticated);
    }
}

std::string WebServiceClient::Unwrap(std::string reply, const std::string& method) {
    const std::string wrappers[] = {
        FormatString(R"(<ns:%sResponse xmlns:ns="%s">)", method, kServiceNamespace),
        FormatString("</ns:%sResponse>", method),
        "<ns:return>",
        "</ns:return>",
        FormatString(R"(<string xmlns="%s">)", kServiceNamespace),
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        FormatString(R"(<string xmlns="%s">)", kDefaultNamespace),
        "</string>",
    };
    ReplaceAll(reply, "&lt;", "<");
    ReplaceAll(reply, "&gt;", ">");
    for (const std::string& wrapper : wrappers)
        ReplaceAll(reply, wrapper, "");
    return reply;
}

}  // namespace ilumerio
