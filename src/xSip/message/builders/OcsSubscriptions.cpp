/*
 * Builds the SUBSCRIBE requests of an "OCS" account, for the presence of its contacts and for its
 * own provisioning and roaming data. Each is addressed to the account itself. OcsSubscribe starts
 * the request and writes the signed headers they share, PackageLines adds the event and the
 * accepted types, and the caller ends with its XML body, if it has one. An expiry given to
 * OcsSubscribe goes into the signature only, so the caller must write the matching Expires line.
 */
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

// Namespace names are compared character by character, so these must stay exactly as they are.
constexpr std::string_view kBatchNamespace = "http://schemas.microsoft.com/2006/01/sip/batch-subscribe";
constexpr std::string_view kCategoryNamespace = "http://schemas.microsoft.com/2006/09/sip/categorylist";
constexpr std::string_view kProvisioningNamespace = "http://schemas.microsoft.com/2006/09/sip/provisioninggrouplist";
constexpr std::string_view kRoamingNamespace = "http://schemas.microsoft.com/2006/09/sip/roaming-self";
constexpr std::string_view kRoamingExNamespace = "http://schemas.microsoft.com/2007/09/sip/roaming-self-ex";

std::string PackageLines(std::string_view event, std::string_view accept) {
    // Several Supported lines mean the same as one line with a list of the values.
    return FormatString(
        "Event: %s\r\n"
        "Accept: %s\r\n"
        "Supported: com.microsoft.autoextend\r\n"
        "Supported: ms-benotify\r\n"
        "Proxy-Require: ms-benotify\r\n"
        "Supported: ms-piggyback-first-notify\r\n",
        event, accept);
}

}  // namespace

MessageWriter SipMessage::OcsSubscribe(std::string_view authorizationHeader, std::optional<int> expiry) {
    // Must come first: the signature and the CSeq and Call-ID lines below use what the request is
    // given here.
    BeginRequest(SipMethod::Subscribe);
    const std::string own = OwnAddress(Config());
    MessageWriter writer(*this);
    // The signature is fetched directly, not through SignedRequestLine, because the header's name
    // varies and the expiry has to be signed too. That way there is also no check of the server
    // kind, so only "OCS" accounts may come here.
    writer.RequestLine("sip:" + own)
        .Via(false)
        .From(";epid=" + Config().options.epid)
        .To("", own)
        .Lines(kMaxForwardsLine)
        .Line("CSeq: %d SUBSCRIBE", m_CSeq)
        .Line("Call-ID: %s", m_CallId)
        .Line("%s: %s", authorizationHeader, NtlmSignedAuthorization(*this, own, expiry))
        .Line("Contact: %s", Config().ocsContact)
        .Lines(kUserAgentLine);
    return writer;
}

void SipMessage::BuildBatchSubscribe(const std::vector<std::string>& buddies) {
    XmlWriter body;
    body.Open("batchSub", {{"xmlns", kBatchNamespace}, {"uri", "sip:" + OwnAddress(Config())}, {"name", ""}})
        .Open("action", {{"name", "subscribe"}, {"id", "1234567"}})
        .Open("adhocList");
    // A buddy is a bare user name: "bob" becomes "sip:bob@" and the account's domain. An empty
    // list leaves adhocList without entries.
    for (const std::string& buddy : buddies)
        body.Empty("resource", {{"uri", "sip:" + buddy + "@" + Config().domain}});
    // Ends adhocList, so that categoryList stands beside it within action and not inside it. The
    // elements still open at the end are left to Xml.
    body.Close().Open("categoryList", {{"xmlns", kCategoryNamespace}});
    for (const char* name : {"state", "services", "note", "contactCard", "calendarData"})
        body.Empty("category", {{"name", name}});

    SetText(
        OcsSubscribe("Proxy-Authorization")
            .Lines(PackageLines("presence",
                                "application/msrtc-event-categories+xml, application/xpidf+xml, "
                                "text/xml+msrtc.pidf, application/pidf+xml, application/rlmi+xml, multipart/related"))
            .Line("Require: adhoclist, categoryList")
            .Line("Supported: eventlist")
            .Finish("application/msrtc-adrl-categorylist+xml", body.Xml()));
}

void SipMessage::BuildProvisioningSubscribe() {
    constexpr std::string_view kType = "application/vnd-microsoft-roaming-provisioning-v2+xml";
    XmlWriter body;
    body.Open("provisioningGroupList", {{"xmlns", kProvisioningNamespace}});
    for (const char* name : {"ServerConfiguration", "meetingPolicy", "ucPolicy", "publicationGrammar", "userSetting"})
        body.Empty("provisioningGroup", {{"name", name}});

    // The 0 signed here and the "Expires: 0" line below belong together and must change together.
    // In SIP this value asks for the present state once, without a lasting subscription.
    SetText(OcsSubscribe("Proxy-Authorization", 0)
                .Lines(PackageLines("vnd-microsoft-provisioning-v2", kType))
                .Line("Content-Type: %s", kType)
                .Line("Expires: 0")
                .Finish(body.Xml()));
}

void SipMessage::BuildRoamingSelfSubscribe() {
    constexpr std::string_view kType = "application/vnd-microsoft-roaming-self+xml";
    XmlWriter body;
    body.Open("roamingList", {{"xmlns", kRoamingNamespace}});
    for (const char* type : {"categories", "containers", "subscribers"})
        body.Empty("roaming", {{"type", type}});
    // This element stands in the same list as the others but has a namespace of its own.
    body.Empty("roamingEx", {{"xmlns", kRoamingExNamespace}, {"type", "delegates"}});

    SetText(OcsSubscribe("Proxy-Authorization")
                .Lines(PackageLines("vnd-microsoft-roaming-self", kType))
                .Finish(kType, body.Xml()));
}

void SipMessage::BuildRoamingContactsSubscribe() {
    // The signature goes into Authorization here, where the other subscriptions use
    // Proxy-Authorization. There is no body, so Content-Length is 0.
    SetText(OcsSubscribe("Authorization")
                .Lines(PackageLines("vnd-microsoft-roaming-contacts", "application/vnd-microsoft-roaming-contacts+xml"))
                .Finish());
}

}  // namespace ilumerio
