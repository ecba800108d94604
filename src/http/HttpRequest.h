#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ilumerio {

/// Names and values go out as given: the caller encodes them.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct GetOptions {
    std::string extraHeader;  ///< One line, without its line end. A stream has none.
    bool stream = false;      ///< Asks for ICY metadata and hands on every block as it arrives.
    std::string outputPath;   ///< Appends the body to this file instead of keeping it in memory.
};

struct PostContent {
    std::string contentType;  ///< Empty for "application/x-www-form-urlencoded".
    FormFields fields;

    /// With `raw`, `rawBody` is the body in place of the fields, and `extraHeaders` are sent.
    /// Without it, `rawBody` is one more header line.
    bool raw = false;
    std::string rawBody;
    std::string extraHeaders;  ///< Whole lines, each with its line end.
};

/// A request, composed once and ready to go out any number of times. Its request line always has the whole URL.
class HttpRequest {
public:
    static HttpRequest Get(const std::string& url, const GetOptions& options);
    /// Large values and a large raw body are sent from where they lie when `content` is moved in.
    static HttpRequest Post(const std::string& url, PostContent content);
    static HttpRequest Put(const std::string& url, const std::string& contentType, const std::string& body);

    /// `authorization` is the answer to a proxy's challenge, without a final line end.
    std::string Text(const std::string& authorization = {}) const;

    /// The text without an authorization, for the last time it goes out, in pieces: a large body is not copied
    /// again. Afterwards the request has neither text nor body.
    std::vector<std::string> TakeText();

    /// The request that asks a proxy for a tunnel to the server.
    std::string ConnectText(const std::string& authorization) const;

    /// "host:port".
    std::string Authority() const;

    std::string Body() const;

    std::string method;
    std::string url;
    std::string host;  ///< Empty when the URL is unusable.
    int port = 0;
    bool secure = false;
    bool stream = false;
    std::string outputPath;

private:
    HttpRequest(std::string requestMethod, std::string requestUrl);

    /// Ends the header lines that an authorization goes before, and adds the rest.
    void Finish(const std::string& contentHeaders, std::string_view body);

    /// Adds to the end of the text.
    void Append(std::string_view text);

    /// Adds a piece to the end, apart from the text when it is large.
    void AppendPiece(std::string&& piece);

    std::string m_Text;               ///< The request line and the headers, and what follows up to a large piece.
    std::vector<std::string> m_Rest;  ///< Large pieces, and the text between and after them.
    size_t m_AuthorizationAt = 0;
    size_t m_BodyAt = 0;
    size_t m_BodySize = 0;
};

}  // namespace ilumerio
