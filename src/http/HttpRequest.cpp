#include "http/HttpRequest.h"

#include "http/CookieStore.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"

namespace ilumerio {
namespace {

constexpr std::string_view kUserAgentLine = "User-Agent:  xelvar HTTP UA\r\n";
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

std::string Line(const std::string& text) {
    return text.empty() ? text : text + "\r\n";
}

std::string CookieLine(const std::string& host) {
    const std::string cookies = CookieStore::Instance().CookieText(host);
    return cookies.empty() ? cookies : "Cookie: " + Line(cookies);
}

std::string FormBody(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body.append(body.empty() ? "" : "&").append(name).append("=").append(value);
    return body;
}

}  // namespace

HttpRequest::HttpRequest(std::string requestMethod, std::string requestUrl)
    : method(std::move(requestMethod)), url(std::move(requestUrl)), secure(StartsWith(url, "https", true)) {
    const UrlParts parts = ParseUrl(url, secure ? kHttpsPort : kHttpPort);
    port = parts.port;
    // Playlists and redirect pages supply URLs, and a line break in one would add headers.
    if (url.find_first_of("\r\n") == std::string::npos && port > 0 && port <= UINT16_MAX) host = parts.host;
    m_Head = FormatString("%s %s HTTP/1.1\r\n", method, url);
}

HttpRequest HttpRequest::Get(const std::string& url, const GetOptions& options) {
    HttpRequest request("GET", url);
    request.stream = options.stream;
    request.outputPath = options.outputPath;
    if (options.stream) {
        request.m_Head += FormatString(
            "Icy-MetaData: 1\r\nAccept: */*\r\nUser-Agent: xaudio\r\nHost: %s\r\nCache-Control: no-cache\r\n",
            request.Authority());
    } else {
        request.m_Head += FormatString("Accept: */*\r\n%sHost: %s\r\n%s", kUserAgentLine, request.Authority(),
                                       Line(options.extraHeader));
    }
    request.m_Head += CookieLine(request.host);
    return request;
}

HttpRequest HttpRequest::Post(const std::string& url, const PostContent& content) {
    HttpRequest request("POST", url);
    const bool raw = content.raw && !content.rawBody.empty();
    request.body = raw ? content.rawBody : FormBody(content.fields);
    request.m_Head += FormatString("Accept: */*\r\n%s", kUserAgentLine);
    request.m_Head +=
        raw ? FormatString("Cache-Control: no-cache\r\nHost: %s\r\n%s", request.host, content.extraHeaders)
            : FormatString("Host: %s\r\n", request.Authority());
    const std::string type = content.contentType.empty() ? "application/x-www-form-urlencoded" : content.contentType;
    request.m_ContentHeaders = FormatString("Content-Type: %s\r\nContent-Length: %d\r\n%s%s", type, request.body.size(),
                                            raw ? "" : Line(content.rawBody), CookieLine(request.host));
    return request;
}

HttpRequest HttpRequest::Put(const std::string& url, const std::string& contentType, const std::string& body) {
    HttpRequest request("PUT", url);
    request.body = body;
    request.m_Head += FormatString("Accept: */*\r\nContent-Type:%s\r\n%sHost: %s\r\nContent-Length: %d\r\n",
                                   contentType, kUserAgentLine, request.Authority(), body.size());
    return request;
}

std::string HttpRequest::Text(const std::string& authorization) const {
    // No Content-Length counts these line ends; servers skip them before the next request.
    const std::string_view tail = method == "POST"                            ? "\r\n\r\n"
                                  : method == "GET" && !authorization.empty() ? "\r\n"
                                                                              : "";
    std::string text = m_Head + Line(authorization) + m_ContentHeaders + "\r\n";
    text.reserve(text.size() + body.size() + tail.size());
    text.append(body).append(tail);
    return text;
}

std::string HttpRequest::ConnectText(const std::string& authorization) const {
    return FormatString(
        "CONNECT %s HTTP/1.1\r\n%sHost: %s\r\nContent-Length: 0\r\nProxy-Connection: Keep-Alive\r\n"
        "Pragma: no-cache\r\n%s\r\n",
        Authority(), kUserAgentLine, Authority(), Line(authorization));
}

std::string HttpRequest::Authority() const {
    return FormatString("%s:%d", host, port);
}

}  // namespace ilumerio
