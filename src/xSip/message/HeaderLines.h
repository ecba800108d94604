#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xUtil/text/Text.h"

namespace ilumerio {

struct HeaderName {
    std::string_view full;
    std::string_view compact;
    bool exactCase = false;
};

namespace sip_header {

inline constexpr HeaderName kVia{"Via", "v"};
inline constexpr HeaderName kFrom{"From", "f"};
inline constexpr HeaderName kTo{"To", "t"};
inline constexpr HeaderName kCallId{"Call-ID", "i", true};
inline constexpr HeaderName kCSeq{"CSeq", "", true};
inline constexpr HeaderName kContact{"Contact", "m"};
inline constexpr HeaderName kContentLength{"Content-Length", "l"};
inline constexpr HeaderName kContentType{"Content-Type"};
inline constexpr HeaderName kAuthenticationInfo{"Authentication-Info"};

}  // namespace sip_header

/// Views into one header line. All are empty for a header that is absent.
struct HeaderLine {
    std::string_view text;
    std::string_view name;   ///< Empty for a line without a colon.
    std::string_view value;  ///< Trimmed of spaces.

    static HeaderLine From(std::string_view text);

    explicit operator bool() const { return !text.empty(); }

    bool Is(const HeaderName& header) const {
        if (name.empty() || (name.size() != header.full.size() && name.size() != header.compact.size())) return false;
        const std::string_view wanted = name.size() == header.full.size() ? header.full : header.compact;
        return name == wanted || (!header.exactCase && EqualsIgnoreCase(name, wanted));
    }
};

/// A message's start line and the lines from there to the first blank one, without any CR. Folded lines are not
/// joined. It keeps its own copy of them, so the views stay valid for as long as it lives.
class HeaderLines {
public:
    explicit HeaderLines(std::string_view message);
    HeaderLines(const HeaderLines&) = delete;
    HeaderLines& operator=(const HeaderLines&) = delete;

    std::string_view StartLine() const { return m_StartLine; }

    /// Where the body begins in the message; `npos` when no blank line ends the headers.
    size_t BodyOffset() const { return m_BodyOffset; }

    HeaderLine First(const HeaderName& header) const;
    HeaderLine Last(const HeaderName& header) const;

    auto begin() const { return m_Lines.begin(); }
    auto end() const { return m_Lines.end(); }

private:
    std::string m_Storage;
    std::string_view m_StartLine;
    std::vector<HeaderLine> m_Lines;
    size_t m_BodyOffset = std::string_view::npos;
};

}  // namespace ilumerio
