#pragma once

#include <string>

namespace ilumerio {

struct HttpResponse {
    int status = 0;           ///< 0 without an "HTTP/1" status line, and for every block of a stream.
    std::string contentType;  ///< As it follows the colon, with its leading blank.
    std::string body;         ///< The header text when the response has no body.

    /// No proxy password is set, or the proxy has refused it.
    bool unauthenticated = true;
};

/// Hears an `HttpClient`, on the request's connection thread and under the client's lock. It may call the client,
/// but must neither destroy it nor wait for another thread that calls it.
/// Unless it is cancelled, every request ends in exactly one of the last four calls.
class HttpClientListener {
public:
    virtual ~HttpClientListener() = default;

    virtual void OnConnected(const std::string& /*id*/) {}

    /// A bad URL, or a failed lookup, connect or TLS handshake, or one that made no progress for too long.
    virtual void OnConnectFailed(const std::string& id) = 0;

    /// The connection broke or fell silent for too long, the response could not be read, or a stream has ended.
    virtual void OnHttpFailure(const std::string& id) = 0;

    /// A stream comes as many raw blocks, status line and headers included. Only the first has the id.
    virtual void OnResponse(const std::string& id, const HttpResponse& response) = 0;

    /// The body of a request with an output path is in that file.
    virtual void OnFileResponse(const std::string& /*id*/, const HttpResponse&, const std::string& /*path*/) {}
};

}  // namespace ilumerio
