#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {
namespace {

using namespace sip_header;

std::string LastValue(const HeaderLines& headers, const HeaderName& name) {
    return std::string(headers.Last(name).value);
}

std::string BeforeTag(const HeaderLine& line) {
    return std::string(BeforeParameter(line.value, "tag"));
}

}  // namespace

DialogInfo SipMessage::GetDialogInfo() const {
    if (m_Parties.parsed) {
        return {.from = std::string(m_Parties.from),
                .to = std::string(m_Parties.to),
                .contact = std::string(m_Parties.contact),
                .fromUser = std::string(m_Parties.fromUser)};
    }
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
    return UserOf(Headers().Last(kReferTo).value);
}

std::string SipMessage::GetEncryptionKey() const {
    return TextAfter(Headers().First({"P-Encryption"}).value, "=");
}

std::string SipMessage::ReadRemoteEpid() const {
    return ParameterOf(NameAddress::Of(Headers().First(kFrom).value).parameters, "epid").value_or("");
}

int32_t SipMessage::GetMaxForwards() const {
    const HeaderLine line = Headers().First(kMaxForwards);
    return line ? ToInt(line.value) : -1;
}

P2PHeaders SipMessage::GetP2PHeaders() const {
    return {.subscription = LastValue(Headers(), {"P-Subscription"}), .p2p = LastValue(Headers(), {"P-P2P"})};
}

ExpiresInfo SipMessage::GetExpiresInfo() const {
    return {.expires = ToInt(Headers().Last(kExpires).value),
            .minExpires = ToInt(Headers().Last({"Min-Expires"}).value),
            .entityTag = LastValue(Headers(), {"SIP-ETag"})};
}

std::vector<ContactBinding> SipMessage::GetContacts() const {
    std::vector<ContactBinding> bindings;
    for (const std::string_view value : Headers().Values(kContact)) {
        const NameAddress address = NameAddress::Of(value);
        const std::optional<std::string> expires = ParameterOf(address.parameters, "expires");
        bindings.push_back({.uri = std::string(address.uri),
                            .parameters = std::string(address.parameters),
                            .expires = expires ? std::optional(ToInt(*expires)) : std::nullopt});
    }
    return bindings;
}

std::vector<std::string> SipMessage::GetValues(const HeaderName& header) const {
    std::vector<std::string> values;
    for (const std::string_view value : Headers().Values(header))
        values.emplace_back(value);
    return values;
}

SubscriptionInfo SipMessage::GetSubscriptionInfo() const {
    return {.state = std::string(Trimmed(Headers().Last({"Subscription-State"}).text, " ")),
            .event = LastValue(Headers(), kEvent),
            .fromUser = GetFromUser(),
            .contact = AddressOf(Headers().Last(kContact).value),
            .contentType = MediaType(Headers().Last(kContentType).value)};
}

SubscribeResponseInfo SipMessage::GetSubscribeResponseInfo() const {
    return {.expires = ToInt(LastValue(Headers(), kExpires)),
            .contentType = MediaType(Headers().Last(kContentType).value),
            .event = LastValue(Headers(), kEvent),
            .state = LastValue(Headers(), {"Subscription-State"})};
}

OcsRegistration SipMessage::GetOcsRegistrationHeaders() const {
    return {.keepAlive = LastValue(Headers(), {"ms-keep-alive"}),
            .authenticationInfo = LastValue(Headers(), kAuthenticationInfo),
            .contact = LastValue(Headers(), kContact)};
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
