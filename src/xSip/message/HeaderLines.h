#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xUtil/text/Text.h"

namespace ilumerio {

/// The headers that the parser and the screen read, numbered once for each line when the lines are split.
/// `sip_header::kNumbered` gives each one's names, in this order.
enum class HeaderId : uint8_t {
    Other,  ///< Any header not below, and a line without a name.
    Via,
    From,
    To,
    CallId,
    CSeq,
    Contact,
    ContentLength,
    ContentType,
    ContentEncoding,
    Subject,
    Supported,
    Require,
    Accept,
    Event,
    AllowEvents,
    ReferTo,
    ReferredBy,
    SessionExpires,
    AcceptContact,
    RejectContact,
    RequestDisposition,
    Identity,
    IdentityInfo,
    MaxForwards,
    Expires,
    AuthenticationInfo,
    WwwAuthenticate,
    ProxyAuthenticate,
    RecordRoute,
    Route,
};

/// A header's name and its compact form, both matched in any case. A header of our own list has its number too.
struct HeaderName {
    std::string_view full;
    std::string_view compact;
    HeaderId id = HeaderId::Other;
};

namespace sip_header {

inline constexpr HeaderName kVia{"Via", "v", HeaderId::Via};
inline constexpr HeaderName kFrom{"From", "f", HeaderId::From};
inline constexpr HeaderName kTo{"To", "t", HeaderId::To};
inline constexpr HeaderName kCallId{"Call-ID", "i", HeaderId::CallId};
inline constexpr HeaderName kCSeq{"CSeq", "", HeaderId::CSeq};
inline constexpr HeaderName kContact{"Contact", "m", HeaderId::Contact};
inline constexpr HeaderName kContentLength{"Content-Length", "l", HeaderId::ContentLength};
inline constexpr HeaderName kContentType{"Content-Type", "c", HeaderId::ContentType};
inline constexpr HeaderName kContentEncoding{"Content-Encoding", "e", HeaderId::ContentEncoding};
inline constexpr HeaderName kSubject{"Subject", "s", HeaderId::Subject};
inline constexpr HeaderName kSupported{"Supported", "k", HeaderId::Supported};
inline constexpr HeaderName kRequire{"Require", "", HeaderId::Require};
inline constexpr HeaderName kAccept{"Accept", "", HeaderId::Accept};
inline constexpr HeaderName kEvent{"Event", "o", HeaderId::Event};
inline constexpr HeaderName kAllowEvents{"Allow-Events", "u", HeaderId::AllowEvents};
inline constexpr HeaderName kReferTo{"Refer-To", "r", HeaderId::ReferTo};
inline constexpr HeaderName kReferredBy{"Referred-By", "b", HeaderId::ReferredBy};
inline constexpr HeaderName kSessionExpires{"Session-Expires", "x", HeaderId::SessionExpires};
inline constexpr HeaderName kAcceptContact{"Accept-Contact", "a", HeaderId::AcceptContact};
inline constexpr HeaderName kRejectContact{"Reject-Contact", "j", HeaderId::RejectContact};
inline constexpr HeaderName kRequestDisposition{"Request-Disposition", "d", HeaderId::RequestDisposition};
inline constexpr HeaderName kIdentity{"Identity", "y", HeaderId::Identity};
inline constexpr HeaderName kIdentityInfo{"Identity-Info", "n", HeaderId::IdentityInfo};
inline constexpr HeaderName kMaxForwards{"Max-Forwards", "", HeaderId::MaxForwards};
inline constexpr HeaderName kExpires{"Expires", "", HeaderId::Expires};
inline constexpr HeaderName kAuthenticationInfo{"Authentication-Info", "", HeaderId::AuthenticationInfo};
inline constexpr HeaderName kWwwAuthenticate{"WWW-Authenticate", "", HeaderId::WwwAuthenticate};
inline constexpr HeaderName kProxyAuthenticate{"Proxy-Authenticate", "", HeaderId::ProxyAuthenticate};
inline constexpr HeaderName kRecordRoute{"Record-Route", "", HeaderId::RecordRoute};
inline constexpr HeaderName kRoute{"Route", "", HeaderId::Route};
inline constexpr HeaderName kRetryAfter{"Retry-After", ""};

/// Every header that has a number, each once.
inline constexpr std::array kNumbered = {kVia,
                                         kFrom,
                                         kTo,
                                         kCallId,
                                         kCSeq,
                                         kContact,
                                         kContentLength,
                                         kContentType,
                                         kContentEncoding,
                                         kSubject,
                                         kSupported,
                                         kRequire,
                                         kAccept,
                                         kEvent,
                                         kAllowEvents,
                                         kReferTo,
                                         kReferredBy,
                                         kSessionExpires,
                                         kAcceptContact,
                                         kRejectContact,
                                         kRequestDisposition,
                                         kIdentity,
                                         kIdentityInfo,
                                         kMaxForwards,
                                         kExpires,
                                         kAuthenticationInfo,
                                         kWwwAuthenticate,
                                         kProxyAuthenticate,
                                         kRecordRoute,
                                         kRoute};

}  // namespace sip_header

/// Views into one header line. All are empty for a header that is absent.
struct HeaderLine {
    std::string_view text;
    std::string_view name;   ///< Empty for a line without a colon.
    std::string_view value;  ///< Trimmed of white space.
    HeaderId id = HeaderId::Other;

    static HeaderLine From(std::string_view text);

    explicit operator bool() const { return !text.empty(); }

    /// A numbered header is told by its number alone; any other by its names.
    bool Is(const HeaderName& header) const {
        if (header.id != HeaderId::Other) return id == header.id;
        return !name.empty() && (EqualsIgnoreCase(name, header.full) || EqualsIgnoreCase(name, header.compact));
    }
};

/// The number of the header that `name` names in either of its forms, in any case; `Other` for the rest.
HeaderId HeaderIdOf(std::string_view name);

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
