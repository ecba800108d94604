/*
 * Finds the presence text in the XML body of a NOTIFY. `ParseNotifyBody` tidies the text before it
 * is parsed, and `ReadPresenceDocument` then walks the root's children in document order until one
 * of them settles the answer. Elements are matched by name through `IsNamed`.
 */
#include "xSip/stack/documents/PresenceDocument.h"

#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

/// Servers choose their own namespace prefixes.
bool IsNamed(const XmlElement& element, std::string_view word) {
    // A name without a prefix lands in the first half, so "tuple" matches there and "pidf:tuple"
    // by its second half.
    const auto [prefix, localName] = SplitAtFirst(element.Name(), ":");
    return prefix == word || localName == word;
}

std::vector<XmlElement> ChildrenNamed(const XmlElement& parent, std::string_view word) {
    auto children = parent.Children();
    std::erase_if(children, [&](const XmlElement& child) { return !IsNamed(child, word); });
    return children;
}

std::string WithoutPrefix(const std::string& text) {
    // `TextAfter` gives an empty text when there is no colon, hence the test.
    return Contains(text, ":") ? TextAfter(text, ":") : text;
}

std::string ActivityOf(const XmlElement& person) {
    for (const XmlElement& activities : ChildrenNamed(person, "activities")) {
        for (const XmlElement& activity : activities.Children()) {
            const bool freeText = EqualsIgnoreCase(activity.Name(), "other") && !activity.Text().empty();
            // An activity is mostly told by its element's name: "rpid:busy" gives "busy". An
            // "other" that holds "Lunch" gives "Lunch", and an empty one gives "other".
            if (auto text = freeText ? activity.Text() : WithoutPrefix(activity.Name()); !text.empty()) return text;
        }
    }
    return {};
}

bool IsClosed(const XmlElement& tuple) {
    for (const XmlElement& status : ChildrenNamed(tuple, "status")) {
        for (const XmlElement& basic : ChildrenNamed(status, "basic")) {
            if (EqualsIgnoreCase(WithoutPrefix(basic.Text()), "closed")) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<XmlDocument> ParseNotifyBody(std::string_view body) {
    std::string text = TextAfter(body, "?>");
    // A line break may be all that separates two attributes.
    for (char& c : text) {
        if (kWhiteSpace.find(c) != std::string_view::npos) c = ' ';
    }
    // Must follow the loop: line breaks dropped here before they had become spaces would join two
    // attributes into one word.
    KeepPrintable(text);
    return XmlDocument::Parse(text);
}

std::string ReadPresenceDocument(std::string_view body) {
    const auto document = ParseNotifyBody(body);
    if (!document || !IsNamed(document->Root(), "presence")) return {};
    for (const XmlElement& child : document->Root().Children()) {
        if (IsNamed(child, "person")) {
            // A person without an activity does not end the search; a later person or closed tuple
            // may still decide.
            if (auto activity = ActivityOf(child); !activity.empty()) return activity;
        } else if (IsNamed(child, "tuple") && IsClosed(child)) {
            return std::string(kPresenceOffline);
        }
    }
    return {};
}

}  // namespace ilumerio::sip_stack
