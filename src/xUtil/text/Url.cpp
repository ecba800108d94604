/*
 * Takes URLs apart and converts text to and from form encoding. ParseUrl builds on SplitUrl: it
 * fills in a host that no path follows, then separates the port from it.
 */
#include "xUtil/text/Url.h"

#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

UrlParts SplitUrl(std::string_view url) {
    const std::string rest = TextAfter(url, "//");
    return {.host = TextBefore(rest, "/"), .path = "/" + TextAfter(rest, "/")};
}

UrlParts ParseUrl(std::string_view url, int defaultPort) {
    UrlParts parts = SplitUrl(url);
    // Without a "/" after the host, SplitUrl leaves it empty, and everything behind "//" is the
    // host.
    if (parts.host.empty()) parts.host = TextAfter(url, "//");
    parts.port = defaultPort;
    // Both halves are copies, so `parts.host` can be overwritten while they are in use.
    if (const auto [name, port] = SplitAtFirst(parts.host, ":"); !port.empty()) {
        parts.host = name;
        parts.port = ToInt(port);
    }
    return parts;
}

std::string UrlEncode(std::string_view text) {
    constexpr std::string_view kUnreserved = "-_.!~*'()";
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        if (IsLetter(c) || IsDigit(c) || kUnreserved.find(c) != std::string_view::npos) {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            // The mask also clears the sign bits that shifting a negative char brings in: byte
            // 0xE9 becomes "%E9".
            encoded += {'%', kDigits[c >> 4 & 0xF], kDigits[c & 0xF]};
        }
    }
    return encoded;
}

std::string UrlDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            // The decoded byte is not looked at again as an escape, so "%2B" stays "+".
            c = static_cast<char>(ParseHex(text.substr(i + 1, 2)));
            i += 2;
        } else if (c == '%') {
            c = '?';
        }
        // Holds for a raw zero byte and for "%00" alike.
        if (c == '\0') break;
        decoded += c;
    }
    return decoded;
}

}  // namespace ilumerio
