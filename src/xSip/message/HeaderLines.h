#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xUtil/text/Text.h"

namespace ilumerio {

/// A header's name and its compact form, both matched in any case.
struct HeaderName {
    std::string_view full;
    std::string_view compact;
};

namespace sip_header {

inline constexpr HeaderName kVia{"Via", "v"};
inline constexpr HeaderName kFrom{"From", "f"};
inline constexpr HeaderName kTo{"To", "t"};
inline constexpr HeaderName kCallId{"Call-ID", "i"};
inline constexpr HeaderName kCSeq{"CSeq"};
inline constexpr HeaderName kContact{"Contact", "m"};
inline constexpr HeaderName kContentLength{"Content-Length", "l"};
inline constexpr HeaderName kContentType{"Content-Type", "c"};
inline constexpr HeaderName kContentEncoding{"Content-Encoding", "e"};
inline constexpr HeaderName kSubject{"Subject", "s"};
inline constexpr HeaderName kSupported{"Supported", "k"};
inline constexpr HeaderName kRequire{"Require"};
inline constexpr HeaderName kAccept{"Accept"};
inline constexpr HeaderName kEvent{"Event", "o"};
inline constexpr HeaderName kAllowEvents{"Allow-Events", "u"};
inline constexpr HeaderName kReferTo{"Refer-To", "r"};
inline constexpr HeaderName kReferredBy{"Referred-By", "b"};
inline constexpr HeaderName kSessionExpires{"Session-Expires", "x"};
inline constexpr HeaderName kAcceptContact{"Accept-Contact", "a"};
inline constexpr HeaderName kRejectContact{"Reject-Contact", "j"};
inline constexpr HeaderName kRequestDisposition{"Request-Disposition", "d"};
inline constexpr HeaderName kIdentity{"Identity", "y"};
inline constexpr HeaderName kIdentityInfo{"Identity-Info", "n"};
inline constexpr HeaderName kMaxForwards{"Max-Forwards"};
inline constexpr HeaderName kExpires{"Expires"};
inline constexpr HeaderName kAuthenticationInfo{"Authentication-Info"};

}  // namespace sip_header

/// Views into one header line. All are empty for a header that is absent.
struct HeaderLine {
    std::string_view text;
    std::string_view name;   ///< Empty for a line without a colon.
    std::string_view value;  ///< Trimmed of white space.

    static HeaderLine From(std::string_view text);

    explicit operator bool() const { return !text.empty(); }

    bool Is(const HeaderName& header) const {
        return !name.empty() && (EqualsIgnoreCase(name, header.full) || EqualsIgnoreCase(name, header.compact));
    }
};

/// A message's start line and the header lines from there to the first blank one, without any CR. A line that begins
/// with white space continues the one before it: the two are joined by one space. It keeps its own copy of them, so
/// the views stay valid for as long as it lives.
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
    size_t Count(const HeaderName& header) const;

    /// The values of every line of a header that is a comma-separated list, in their order.
    std::vector<std::string_view> Values(const HeaderName& header) const;

    auto begin() const { return m_Lines.begin(); }
    auto end() const { return m_Lines.end(); }

private:
    std::string m_Storage;
    std::string_view m_StartLine;
    std::vector<HeaderLine> m_Lines;
    size_t m_BodyOffset = std::string_view::npos;
};

}  // namespace ilumerio
