#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {
namespace {

using namespace sip_header;

std::string LastValue(const HeaderLines& headers, const HeaderName& name) {
    return std::string(headers.Last(name).value);
}

/// An "OCS" server's answers are read by their exact spelling.
std::string LastValueExactly(const HeaderLines& headers, std::string_view name) {
    return LastValue(headers, {.full = name, .exactCase = true});
}

std::string BeforeTag(const HeaderLine& line) {
    return std::string(Trimmed(line.value.substr(0, line.value.find(";tag")), " "));
}

}  // namespace

DialogInfo SipMessage::GetDialogInfo() const {
    const HeaderLine from = Headers().Last(kFrom);
    return {.from = BeforeTag(from),
            .to = BeforeTag(Headers().Last(kTo)),
            .contact = LastValue(Headers(), kContact),
            .fromUser = UserOf(from.value)};
}

std::string SipMessage::GetFromUser() const {
    return UserOf(Headers().Last(kFrom).value);
}

std::string SipMessage::GetToUser() const {
    return UserOf(Headers().First(kTo).value);
}

std::string SipMessage::GetReferTo() const {
    return UserOf(Headers().Last({"Refer-To"}).value);
}

std::string SipMessage::GetEncryptionKey() const {
    return TextAfter(Headers().First({"P-Encryption"}).value, "=");
}

std::string SipMessage::ReadRemoteEpid() const {
    return std::string(Trimmed(TextBetween(Headers().First(kFrom).value, ";epid=", ";"), " "));
}

int32_t SipMessage::GetMaxForwards() const {
    const HeaderLine line = Headers().First({"Max-Forwards"});
    return line ? ToInt(line.value) : -1;
}

P2PHeaders SipMessage::GetP2PHeaders() const {
    return {.subscription = LastValue(Headers(), {"P-Subscription"}), .p2p = LastValue(Headers(), {"P-P2P"})};
}

ExpiresInfo SipMessage::GetExpiresInfo() const {
    return {.expires = ToInt(Headers().Last({"Expires"}).value),
            .minExpires = ToInt(Headers().Last({"Min-Expires"}).value),
            .entityTag = LastValue(Headers(), {"SIP-ETag"})};
}

SubscriptionInfo SipMessage::GetSubscriptionInfo() const {
    return {.state = std::string(Trimmed(Headers().Last({"Subscription-State"}).text, " ")),
            .event = LastValue(Headers(), {"Event"}),
            .fromUser = GetFromUser(),
            .contact = AddressOf(Headers().Last(kContact).value),
            .contentType = LastValue(Headers(), kContentType)};
}

SubscribeResponseInfo SipMessage::GetSubscribeResponseInfo() const {
    return {.expires = ToInt(LastValueExactly(Headers(), "Expires")),
            .contentType = LastValueExactly(Headers(), "Content-Type"),
            .event = LastValueExactly(Headers(), "Event"),
            .state = LastValueExactly(Headers(), "Subscription-state")};
}

OcsRegistration SipMessage::GetOcsRegistrationHeaders() const {
    return {.keepAlive = LastValueExactly(Headers(), "ms-keep-alive"),
            .authenticationInfo = LastValueExactly(Headers(), "Authentication-Info"),
            .contact = LastValueExactly(Headers(), "Contact")};
}

void SipMessage::GetRegistrationInfo(SipStackConfig& config) const {
    std::vector<std::string> identities;
    for (const HeaderLine& line : Headers()) {
        if (line.Is({"Path"})) {
            config.ims.path = line.value;
        } else if (line.Is({"Service-Route"})) {
            config.ims.serviceRoute = line.value;
        } else if (line.Is(kAuthenticationInfo) && StartsWith(line.value, "nextnonce=", true)) {
            config.ims.nextNonce = Trimmed(TextAfter(line.value, "="), "\"");
        } else if (line.Is(kContact)) {
            const auto [host, port] = SplitAtFirst(TextBefore(TextAfter(line.value, "@"), ">"), ":");
            config.registeredHost = host;
            config.registeredPort = ToInt(port);
        } else if (line.Is({"P-Associated-URI"})) {
            identities.emplace_back(line.value);
        }
    }
    // Every refresh lists them all again.
    if (!identities.empty()) config.ims.associatedIdentities = std::move(identities);
}

}  // namespace ilumerio
