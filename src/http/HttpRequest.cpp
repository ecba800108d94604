#include "http/HttpRequest.h"

#include <algorithm>
#include <iterator>

#include "http/CookieStore.h"
#include "network/tcp/OutputQueue.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"

namespace ilumerio {
namespace {

constexpr std::string_view kUserAgentLine = "User-Agent:  xelvar HTTP UA\r\n";
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

/// A piece of a body this large is sent from where it lies, rather than copied into the text: the connection's
/// output keeps pieces apart from the same size on.
constexpr size_t kLeastApart = OutputQueue::kLeastApart;

std::string Line(const std::string& text) {
    return text.empty() ? text : text + "\r\n";
}

std::string CookieLine(const std::string& host) {
    const std::string cookies = CookieStore::Instance().CookieText(host);
    return cookies.empty() ? cookies : "Cookie: " + Line(cookies);
}

size_t FormSize(const FormFields& fields) {
    size_t size = fields.empty() ? 0 : fields.size() - 1;
    for (const auto& [name, value] : fields)
        size += name.size() + 1 + value.size();
    return size;
}

}  // namespace

HttpRequest::HttpRequest(std::string requestMethod, std::string requestUrl)
    : method(std::move(requestMethod)), url(std::move(requestUrl)), secure(StartsWith(url, "https", true)) {
    const UrlParts parts = ParseUrl(url, secure ? kHttpsPort : kHttpPort);
    port = parts.port;
    // Playlists and redirect pages supply URLs, and a line break in one would add headers.
    if (url.find_first_of("\r\n") == std::string::npos && port > 0 && port <= UINT16_MAX) host = parts.host;
    m_Text = FormatString("%s %s HTTP/1.1\r\n", method, url);
}

void HttpRequest::Finish(const std::string& contentHeaders, std::string_view body) {
    m_AuthorizationAt = m_Text.size();
    m_Text += contentHeaders;
    m_Text += "\r\n";
    m_BodyAt = m_Text.size();
    m_BodySize = body.size();
    m_Text += body;
}

void HttpRequest::Append(std::string_view text) {
    if (m_Rest.empty()) {
        m_Text += text;
    } else if (m_Rest.back().size() < kLeastApart) {
        m_Rest.back() += text;
    } else {
        m_Rest.emplace_back(text);
    }
}

void HttpRequest::AppendPiece(std::string&& piece) {
    if (piece.size() < kLeastApart) return Append(std::string_view(piece));
    m_Rest.push_back(std::move(piece));
}

HttpRequest HttpRequest::Get(const std::string& url, const GetOptions& options) {
    HttpRequest request("GET", url);
    request.stream = options.stream;
    request.outputPath = options.outputPath;
    if (options.stream) {
        request.m_Text += FormatString(
            "Icy-MetaData: 1\r\nAccept: */*\r\nUser-Agent: xaudio\r\nHost: %s\r\nCache-Control: no-cache\r\n",
            request.Authority());
    } else {
        request.m_Text += FormatString("Accept: */*\r\n%sHost: %s\r\n%s", kUserAgentLine, request.Authority(),
                                       Line(options.extraHeader));
    }
    request.m_Text += CookieLine(request.host);
    request.Finish({}, {});
    return request;
}

HttpRequest HttpRequest::Post(const std::string& url, PostContent content) {
    HttpRequest request("POST", url);
    const bool raw = content.raw && !content.rawBody.empty();
    const size_t size = raw ? content.rawBody.size() : FormSize(content.fields);
    request.m_Text += FormatString("Accept: */*\r\n%s", kUserAgentLine);
    request.m_Text +=
        raw ? FormatString("Cache-Control: no-cache\r\nHost: %s\r\n%s", request.host, content.extraHeaders)
            : FormatString("Host: %s\r\n", request.Authority());
    const std::string type = content.contentType.empty() ? "application/x-www-form-urlencoded" : content.contentType;
    const std::string contentHeaders = FormatString("Content-Type: %s\r\nContent-Length: %d\r\n%s%s", type, size,
                                                    raw ? "" : Line(content.rawBody), CookieLine(request.host));
    request.Finish(contentHeaders, {});
    request.m_BodySize = size;
    if (raw) {
        request.AppendPiece(std::move(content.rawBody));
    } else {
        std::string_view separator;
        for (auto& [name, value] : content.fields) {
            request.Append(separator);
            request.Append(name);
            request.Append("=");
            request.AppendPiece(std::move(value));
            separator = "&";
        }
    }
    // No Content-Length counts these line ends; servers skip them before the next request.
    request.Append("\r\n\r\n");
    return request;
}

HttpRequest HttpRequest::Put(const std::string& url, const std::string& contentType, const std::string& body) {
    HttpRequest request("PUT", url);
    request.m_Text += FormatString("Accept: */*\r\nContent-Type:%s\r\n%sHost: %s\r\nContent-Length: %d\r\n",
                                   contentType, kUserAgentLine, request.Authority(), body.size());
    request.Finish({}, body);
    return request;
}

std::string HttpRequest::Text(const std::string& authorization) const {
    std::string text = m_Text;
    text.insert(std::min(m_AuthorizationAt, text.size()), Line(authorization));
    for (const std::string& piece : m_Rest)
        text += piece;
    if (authorization.empty()) return text;
    // As after a POST body, a line end that no length counts.
    if (method == "GET") text += "\r\n";
    return text;
}

std::vector<std::string> HttpRequest::TakeText() {
    std::vector<std::string> pieces{std::move(m_Text)};
    std::ranges::move(m_Rest, std::back_inserter(pieces));
    m_Text.clear();
    m_Rest.clear();
    return pieces;
}

std::string HttpRequest::Body() const {
    std::string body = m_Text.substr(std::min(m_BodyAt, m_Text.size()));
    for (const std::string& piece : m_Rest)
        body += piece;
    body.resize(std::min(body.size(), m_BodySize));
    return body;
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
