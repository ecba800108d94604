#pragma once

#include <string>
#include <string_view>

#include "model/SipStackConfig.h"
#include "xSip/message/SipCall.h"

/// The pieces that many messages have in common. Whatever is called a line ends in CR LF, or is empty.
namespace ilumerio {

inline constexpr std::string_view kUserAgentLine = "User-Agent: xelvar UA\r\n";
inline constexpr std::string_view kAllowLine =
    "Allow: INVITE, ACK, BYE, CANCEL, OPTIONS, MESSAGE, SUBSCRIBE, NOTIFY, PUBLISH, INFO, REFER, UPDATE\r\n";
inline constexpr std::string_view kMaxForwardsLine = "Max-Forwards: 70\r\n";

inline bool IsOcs(const SipStackConfig& config) {
    return config.serverKind == "OCS";
}

inline bool IsIms(const SipStackConfig& config) {
    return config.serverKind == "IMS";
}

/// "UDP", "TCP" or "TLS".
std::string_view TransportName(const SipStackConfig& config);

/// ";transport=UDP".
std::string TransportParameter(const SipStackConfig& config);

/// "user@domain".
std::string OwnAddress(const SipStackConfig& config);

/// "sip:user@address:port", where we take requests; an "OCS" account has no user there.
std::string ContactUri(const SipStackConfig& config);

/// The Request-URI of REGISTER, which its credentials name too.
std::string RegisterUri(const SipStackConfig& config);

/// "user@host" of a party that is given with or without a host.
std::string PartyAddress(const SipStackConfig& config, std::string_view party);

/// "sip:user@host", likewise.
std::string TargetUri(const SipStackConfig& config, std::string_view target);

std::string WithoutLineBreaks(std::string text);
/// Drops the line breaks of `text` from `start` on.
void DropLineBreaks(std::string& text, size_t start = 0);

/// What a Contact value has between "<" and ">", or else all of it.
std::string AddressOf(std::string_view contact);

/// What stands between "sip:" and "@", behind any display name.
std::string UserOf(std::string_view text);

/// A Route line for each entry of a comma-separated route set.
std::string RouteHeaderLines(std::string_view routeSet);

/// The route set of a caller, which runs the other way from the Record-Route entries of the answer (RFC 3261 12.1.2).
std::string ReversedRouteSet(std::string_view recordRoute);

/// The route set that a caller takes from an answer's routes: reversed behind a provider, as our peers give it.
std::string CallerRouteSet(const SipStackConfig& config, std::string_view answerRoutes);

/// One line for the whole route set.
std::string RouteLine(std::string_view routeSet);

/// The route that an "IMS" registrar gave us.
std::string ImsRouteLine(const SipStackConfig& config);

/// The P-Collaboration line, which tells a peer what kind of session this is. A dial-out server gets none.
std::string CollaborationHeader(const SipStackConfig& config, const SipCall& call);

}  // namespace ilumerio
