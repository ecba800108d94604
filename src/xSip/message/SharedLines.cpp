#include "xSip/message/SharedLines.h"

#include <algorithm>

#include "xSip/message/Fields.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/sdp/Codec.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

std::string_view TransportName(const SipStackConfig& config) {
    if (config.transport == SipTransportKind::Tcp) return "TCP";
    return config.transport == SipTransportKind::Tls ? "TLS" : "UDP";
}

std::string TransportParameter(const SipStackConfig& config) {
    return FormatString(";transport=%s", TransportName(config));
}

std::string OwnAddress(const SipStackConfig& config) {
    return config.userName + "@" + config.domain;
}

std::string ContactUri(const SipStackConfig& config) {
    const std::string user = IsOcs(config) ? "" : config.userName + "@";
    return FormatString("sip:%s%s:%d", user, config.localAddress, config.localPort);
}

std::string RegisterUri(const SipStackConfig& config) {
    return "sip:" + config.domain + (IsIms(config) ? "" : TransportParameter(config));
}

std::string PartyAddress(const SipStackConfig& config, std::string_view party) {
    const auto [user, host] = SplitAtFirst(party, "@");
    return user + "@" + (host.empty() ? config.domain : host);
}

std::string TargetUri(const SipStackConfig& config, std::string_view target) {
    return "sip:" + PartyAddress(config, target);
}

std::string WithoutLineBreaks(std::string text) {
    DropLineBreaks(text);
    return text;
}

void DropLineBreaks(std::string& text, size_t start) {
    // Mostly there are none: each is looked for on its own, a search that goes many bytes at a time, before
    // anything is moved.
    const size_t first = std::min(text.find('\r', start), text.find('\n', start));
    if (first == std::string::npos) return;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    text.erase(std::remove_if(text.begin() + static_cast<ptrdiff_t>(first), text.end(), isBreak), text.end());
}

std::string AddressOf(std::string_view contact) {
    std::string address = TextBetween(contact, "<", ">");
    if (address.empty()) address = contact;
    return address;
}

std::string UserOf(std::string_view text) {
    return TextBetween(NameAddress::Of(text).uri, "sip:", "@");
}

std::string RouteHeaderLines(std::string_view routeSet) {
    std::string lines;
    ForEachField(routeSet, ',', [&](std::string_view entry) { lines += RouteLine(Trimmed(entry)); });
    return lines;
}

std::string ReversedRouteSet(std::string_view recordRoute) {
    std::string reversed;
    ForEachField(recordRoute, ',', [&](std::string_view entry) {
        reversed.insert(0, std::string(Trimmed(entry)) + (reversed.empty() ? "" : ", "));
    });
    return reversed;
}

std::string CallerRouteSet(const SipStackConfig& config, std::string_view answerRoutes) {
    // Our peers answer with Route lines in the order of the way back, as they have always done.
    return config.dialoutActive ? ReversedRouteSet(answerRoutes) : std::string(answerRoutes);
}

std::string RouteLine(std::string_view routeSet) {
    return routeSet.empty() ? "" : FormatString("Route: %s\r\n", routeSet);
}

std::string ImsRouteLine(const SipStackConfig& config) {
    if (!IsIms(config)) return {};
    const SipConfigLists& ims = config.ims;
    return RouteLine(ims.path + (ims.path.empty() || ims.serviceRoute.empty() ? "" : ", ") + ims.serviceRoute);
}

std::string CollaborationHeader(const SipStackConfig& config, const SipCall& call) {
    if (config.dialoutActive) return {};
    if (!call.collab.MediaValid) return call.video.MediaValid ? "P-Collaboration: no; type=video\r\n" : "";
    const std::string_view kind = Codec::CollaborationKind(call.collab.CodecId);
    return kind.empty() ? "" : FormatString("P-Collaboration: yes; type=%s\r\n", kind);
}

}  // namespace ilumerio
