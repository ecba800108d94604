// SipMessage: the bindings that a registrar lists in its answer to REGISTER (RFC 3261 10.2.4, 10.3).

#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {
namespace {

/// The values of one Contact line: its commas outside quotes and angle brackets divide them.
std::vector<std::string_view> ContactValues(std::string_view line) {
    std::vector<std::string_view> values;
    bool quoted = false, bracketed = false;
    size_t begin = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (quoted && c == '\\') {
            ++at;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '<' || c == '>')) {
            bracketed = c == '<';
        } else if (!quoted && !bracketed && c == ',') {
            values.push_back(Trimmed(line.substr(begin, at - begin)));
            begin = at + 1;
        }
    }
    values.push_back(Trimmed(line.substr(begin)));
    return values;
}

/// "sip:user@host:port" with the scheme and host in lower case, the port always given, and no URI parameters.
std::string ComparableUri(std::string_view uri) {
    uri = uri.substr(0, uri.find_first_of(";?"));
    const size_t schemeEnd = uri.find(':') + 1;
    const size_t hostBegin = Contains(uri, "@") ? uri.find('@') + 1 : schemeEnd;
    std::string host = ToLower(uri.substr(hostBegin));
    if (!Contains(host, ":")) host += ":5060";
    return ToLower(uri.substr(0, schemeEnd)) + std::string(uri.substr(schemeEnd, hostBegin - schemeEnd)) + host;
}

/// The value of the binding's parameter "expires", or nothing when it has none.
std::optional<std::string> ExpiresParameter(std::string_view binding) {
    const size_t uriEnd = binding.find('<') == std::string_view::npos ? 0 : binding.find('>');
    if (uriEnd == std::string_view::npos) return std::nullopt;
    std::optional<std::string> expires;
    size_t next = binding.find(';', uriEnd);
    while (next != std::string_view::npos && !expires) {
        const std::string_view rest = binding.substr(next + 1);
        const std::string_view parameter = rest.substr(0, rest.find(';'));
        const auto [name, value] = SplitAtFirst(parameter, "=");
        if (EqualsIgnoreCase(Trimmed(name), "expires")) expires = std::string(Trimmed(value, " \t\""));
        next = binding.find(';', next + 1);
    }
    return expires;
}

}  // namespace

std::string SipMessage::GrantedExpiry(std::string_view ownContact) const {
    const std::string ours = ComparableUri(ownContact);
    for (const HeaderLine& line : Headers()) {
        if (!line.Is(sip_header::kContact)) continue;
        for (const std::string_view binding : ContactValues(line.value)) {
            if (ComparableUri(AddressOf(binding)) != ours) continue;
            if (auto expires = ExpiresParameter(binding)) return std::move(*expires);
        }
    }
    return std::string(Headers().Last({"Expires"}).value);
}

}  // namespace ilumerio
