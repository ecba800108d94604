#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

struct UrlParts {
    std::string host;  ///< Empty when the URL has no "//".
    std::string path;  ///< Always starts with "/".
    int port = 0;
};

/// The host keeps its ":port", and is empty when no path follows it.
UrlParts SplitUrl(std::string_view url);

UrlParts ParseUrl(std::string_view url, int defaultPort);

/// Form encoding: a blank becomes "+", and only letters, digits and -_.!~*'() pass unchanged.
std::string UrlEncode(std::string_view text);

/// A "%" without two hex digits becomes "?", and a zero byte ends the text.
std::string UrlDecode(std::string_view text);

}  // namespace ilumerio
