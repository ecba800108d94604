/*
 * Reads and writes the two parts of a notice, its header value and its XML body. Two tables keep
 * both directions in step: `kActionNames` gives an action's name for the header and for the root
 * element, and `kAddressFields` ties an element's name to the member that holds its text. Reading
 * passes over actions and elements that it does not know.
 */
#include "xSip/stack/documents/P2PNotice.h"

#include <array>

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio::sip_stack {
namespace {

constexpr std::string_view kReconfirm = ";reconfirm";

/// In the order of `PeerAction`.
constexpr std::array kActionNames = {"", "Active", "Accept", "Buddy", "Eliminate", "Presence"};

// `ReadNetworkField` and `Xml` both walk this table, so a line added here is read and written
// alike.
constexpr std::pair<std::string_view, std::string P2PNoticeBody::*> kAddressFields[] = {
    {"public_ip", &P2PNoticeBody::publicAddress},
    {"public_port", &P2PNoticeBody::publicPort},
    {"private_ip", &P2PNoticeBody::privateAddress},
    {"private_port", &P2PNoticeBody::privatePort},
    {"nat", &P2PNoticeBody::nat},
};

std::string NameOf(PeerAction action) {
    return kActionNames.at(static_cast<size_t>(action));
}

void ReadNetworkField(const XmlElement& field, P2PNoticeBody& notice) {
    const std::string name = field.Name();
    if (name == "encr") notice.key = field.Text();
    if (name == "desktop") notice.desktop = field.Text() == "true";
    for (const auto& [fieldName, member] : kAddressFields) {
        if (name == fieldName) notice.*member = field.Text();
    }
}

}  // namespace

P2PHeader P2PHeader::Parse(std::string_view value) {
    const auto [action, rest] = SplitAtFirst(value, ";");
    // For "action=Accept;via=private;reconfirm", `rest` is "via=private;reconfirm" and `via` first
    // becomes "private;reconfirm". The flag is taken from `rest`, and the next step cuts the
    // suffix off `via`.
    P2PHeader header{.via = TextAfter(rest, "="), .reconfirm = Contains(rest, kReconfirm)};
    ReplaceAll(header.via, kReconfirm, "");
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        // An action that matches no name stays `Unknown`; one with an empty name matches index 0,
        // which is `Unknown` too.
        if (action == std::string("action=") + kActionNames[i]) header.action = static_cast<PeerAction>(i);
    }
    return header;
}

std::string P2PHeader::Line() const {
    return "P-P2P: action=" + NameOf(action) + (action == PeerAction::Presence ? "" : ";via=" + ViaValue()) + "\r\n";
}

std::string P2PHeader::ViaValue() const {
    return reconfirm ? via + std::string(kReconfirm) : via;
}

std::optional<P2PNoticeBody> P2PNoticeBody::Parse(std::string_view body) {
    P2PNoticeBody notice;
    if (Trimmed(body).empty()) return notice;
    const auto document = XmlDocument::Parse(body);
    if (!document) return std::nullopt;

    // Where an element is repeated, the last one wins.
    for (const XmlElement& presence : document->Root().Children("presence")) {
        for (const XmlElement& value : presence.Children("v"))
            notice.presence = value.Text();
    }
    for (const XmlElement& network : document->Root().Children("network")) {
        for (const XmlElement& field : network.Children())
            ReadNetworkField(field, notice);
    }
    return notice;
}

std::string P2PNoticeBody::Xml(PeerAction action) const {
    // `Parse` reads this empty text back as a notice of empty values.
    if (action == PeerAction::Eliminate) return {};

    XmlWriter xml;
    xml.Raw(R"(<?xml version="1.0"?>)").Open("p2p:" + NameOf(action));
    if (action == PeerAction::Active || action == PeerAction::Presence) {
        xml.Open("presence").Element("v", presence).Close();
    }
    if (action == PeerAction::Presence) return xml.Xml();

    xml.Open("network");
    for (const auto& [name, member] : kAddressFields)
        xml.Element(name, this->*member);
    // `Active` tells of the desktop and carries no key; the actions left after it, such as
    // `Accept` and `Buddy`, carry the key instead.
    if (action == PeerAction::Active) return xml.Element("desktop", desktop ? "true" : "false").Xml();
    return xml.Element("encr", key).Xml();
}

}  // namespace ilumerio::sip_stack
