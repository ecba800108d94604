/*
 * Turns group-chat messages into XML and back. Parse gathers the fields from the "V" elements
 * under the root and refuses a document without a usable code or id, so GroupChats can rely on
 * both. ToXml writes one "V" with just the fields that the code calls for.
 */
#include "xEngine/messages/ConfIM.h"

#include <algorithm>
#include <array>

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

/// In the order of `ConfIM::Code`.
constexpr std::array<std::string_view, 8> kCodeNames = {"Request", "Join", "Reject", "Leave",
                                                        "End",     "Data", "Data2",  "Status"};

}  // namespace

std::optional<ConfIM> ConfIM::Parse(std::string_view xml) {
    // White space is kept for the sake of "Data", so that a chat line keeps its indents and
    // trailing spaces; the other fields are trimmed below.
    const auto document = XmlDocument::Parse(xml, XmlDocument::WhiteSpace::Preserve);
    if (!document) return std::nullopt;

    ConfIM message;
    std::string code;
    // Of a repeated element the last one wins, except "Party", which adds to the list in document
    // order.
    for (const XmlElement& values : document->Root().Children("V")) {
        for (const XmlElement& value : values.Children()) {
            const std::string name = value.Name();
            const std::string word(Trimmed(value.Text()));
            if (name == "Code") code = word;
            if (name == "Id") message.id = word;
            if (name == "Who") message.who = word;
            if (name == "Status") message.status = word;
            if (name == "Party") message.parties.push_back(word);
            if (name == "Data") message.data = value.Text();
        }
    }
    // A missing "Code" leaves the text empty, which matches no name. "Data" is found at index 5
    // and so becomes Code::Data.
    const auto* known = std::ranges::find(kCodeNames, code);
    if (known == kCodeNames.end() || message.id.empty()) return std::nullopt;
    message.code = static_cast<Code>(known - kCodeNames.begin());
    return message;
}

std::string ConfIM::ToXml() const {
    XmlWriter writer;
    writer.Raw(R"(<?xml version="1.0"?>)").Open("p2p:ConfIM").Open("V");
    writer.Element("Code", kCodeNames.at(static_cast<size_t>(code))).Element("Id", id);
    // The author is written just where it differs from the SIP sender: in a line or a status that
    // the host passes on.
    if (code == Code::Data2 || code == Code::Status) writer.Element("Who", who);
    if (code == Code::Data || code == Code::Data2) writer.Element("Data", data);
    if (code == Code::Status) writer.Element("Status", status);
    for (const std::string& party : parties)
        writer.Element("Party", party);
    return writer.Xml();
}

}  // namespace ilumerio
