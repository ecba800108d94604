// SipMessage: the bindings that a registrar lists in its answer to REGISTER (RFC 3261 10.2.4, 10.3), and when a refusal
// lets us ask again.

#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {
namespace {

/// "sip:user@host:port" with the scheme and host in lower case, the port always given, and no URI parameters.
std::string ComparableUri(std::string_view uri) {
    uri = uri.substr(0, uri.find_first_of(";?"));
    const size_t schemeEnd = uri.find(':') + 1;
    const size_t hostBegin = Contains(uri, "@") ? uri.find('@') + 1 : schemeEnd;
    std::string host = ToLower(uri.substr(hostBegin));
    if (!Contains(host, ":")) host += ":5060";
    return ToLower(uri.substr(0, schemeEnd)) + std::string(uri.substr(schemeEnd, hostBegin - schemeEnd)) + host;
}

}  // namespace

std::string SipMessage::GrantedExpiry(std::string_view ownContact) const {
    const std::string ours = ComparableUri(ownContact);
    for (const ContactBinding& binding : GetContacts()) {
        if (binding.expires && ComparableUri(binding.uri) == ours) return std::to_string(*binding.expires);
    }
    return std::string(Headers().Last(sip_header::kExpires).value);
}

std::optional<std::chrono::seconds> SipMessage::RetryAfter() const {
    const std::string_view value = Headers().Last(sip_header::kRetryAfter).value;
    size_t digits = 0;
    while (digits < value.size() && digits < 9 && IsDigit(value[digits]))
        ++digits;
    if (digits == 0) return std::nullopt;
    return std::chrono::seconds(ToInt(value.substr(0, digits)));
}

}  // namespace ilumerio
