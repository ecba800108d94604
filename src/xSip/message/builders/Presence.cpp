#include "xSip/message/SharedLines.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

constexpr std::string_view kNoEntityTag = "-1";

/// For the presence document, whose attributes stand in single quotes.
std::string Escaped(std::string_view text) {
    std::string escaped = XmlEscape(text);
    ReplaceAll(escaped, "'", "&apos;");
    return escaped;
}

/// The basic status is always "open"; the user's presence travels as the activity.
std::string PidfBody(const SipStackConfig& config) {
    const SipConfigPresence& presence = config.presence;
    const std::string device = Escaped(config.endpointId);
    return FormatString(
        "<?xml version='1.0' encoding='UTF-8'?><presence xmlns='urn:ietf:params:xml:ns:pidf' entity='sip:%s'>"
        "<tuple id='%s'><status><basic>open</basic></status>"
        "<deviceID xmlns='urn:ietf:params:xml:ns:pidf:data-model'>mac:%s</deviceID><note/></tuple>"
        "<device xmlns='urn:ietf:params:xml:ns:pidf:data-model' id='%s'><deviceID>mac:%s</deviceID></device>"
        "<person xmlns='urn:ietf:params:xml:ns:pidf:data-model' id='%s'>"
        "<activities xmlns='urn:ietf:params:xml:ns:pidf:rpid'><other>%s</other></activities><note/></person>"
        "</presence>",
        Escaped(OwnAddress(config)), Escaped(presence.tupleId), device, Escaped(presence.deviceId), device,
        Escaped(presence.personId), XmlEscape(presence.presenceText));
}

/// RFC 4661. Asks only for the activities and for tuples that are closed.
std::string SimpleFilterBody(const SipStackConfig& config, const std::string& target) {
    return XmlWriter()
        .Raw(R"(<?xml version="1.0" encoding="UTF-8"?>)")
        .Open("filter-set", {{"xmlns", "urn:ietf:params:xml:ns:simple-filter"}})
        .Open("ns-bindings")
        .Empty("ns-binding", {{"prefix", "pidf"}, {"urn", "urn:ietf:params:xml:ns:pidf"}})
        .Empty("ns-binding", {{"prefix", "rpid"}, {"urn", "urn:ietf:params:xml:ns:pidf:rpid"}})
        .Empty("ns-binding", {{"prefix", "data-model"}, {"urn", "urn:ietf:params:xml:ns:pidf:data-model"}})
        .Close()
        .Open("filter", {{"id", Md5Hex(target)}, {"uri", "sip:" + target + "@" + config.domain}})
        .Open("what")
        .Element("include", "//data-model:person/rpid:activities")
        .Open("include")
        .Raw(R"(//pidf:tuple[pidf:status/pidf:basic="closed"])")
        .Xml();
}

}  // namespace

void SipMessage::BuildPublish(bool withDocument, const SipChallenge& challenge, std::string_view callId) {
    BeginRequest(SipMethod::Publish, callId);
    const SipConfigPresence& presence = Config().presence;
    const bool removal = presence.publicationExpiry == 0;
    const std::string& tag = presence.publicationTag;

    MessageWriter writer = RequestTo(Config().userName);
    writer.Lines(kMaxForwardsLine).Line("Event: presence").Line("Expires: %d", presence.publicationExpiry);
    if (tag != kNoEntityTag) writer.Line("SIP-If-Match: %s", tag.empty() && !removal ? MakeUniqueId() : tag);
    writer.Lines(kUserAgentLine).Lines(BuildAuthorization(challenge)).Lines(ImsRouteLine(Config()));
    SetText(removal ? writer.Finish() : writer.Finish("application/pidf+xml", withDocument ? PidfBody(Config()) : ""));
}

void SipMessage::BuildDialogSubscribe(std::string_view target, const SipChallenge& challenge, std::string_view callId) {
    BeginRequest(SipMethod::Subscribe, callId);
    SetText(RequestTo(target)
                .Lines(kMaxForwardsLine)
                .Line("Event: dialog")
                .Line("Accept: application/dialog-info+xml")
                .Line("Expires: 3600")
                .Contact(TransportParameter(Config()))
                .Lines(kUserAgentLine)
                .Lines(BuildAuthorization(challenge))
                .Finish());
}

void SipMessage::BuildSubscribe(const SipSubscription& subscription, const SipChallenge& challenge) {
    BeginRequest(SipMethod::Subscribe, subscription.callId, subscription.localTag);
    m_ToTag = subscription.remoteTag;
    const bool filtered = subscription.event == "presence";

    MessageWriter writer = RequestTo(subscription.target, RouteLine(subscription.route));
    writer.Lines(kMaxForwardsLine).Line("Event: %s", subscription.event);
    if (filtered) {
        writer.Line("Content-Type: application/simple-filter+xml");
    } else {
        writer.Line("Accept: %s", subscription.event == "presence.winfo" ? "application/watcherinfo+xml" : "");
    }
    SetText(writer.Line("Expires: %d", subscription.expiry)
                .Contact(TransportParameter(Config()))
                .Lines(kUserAgentLine)
                .Lines(BuildAuthorization(challenge))
                .Lines(ImsRouteLine(Config()))
                .Finish(filtered ? SimpleFilterBody(Config(), subscription.target) : ""));
}

}  // namespace ilumerio
