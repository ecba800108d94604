#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ilumerio {

/// An element as `XmlDocument` keeps it: what its readers can ask of it, and nothing more.
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  ///< In document order, unescaped.
    /// The text that is the element's first child, unescaped, and collapsed unless asked not to or written as
    /// CDATA; empty when its first child is no text.
    std::string text;
    std::vector<XmlNode> children;  ///< Its child elements, in document order.

    bool operator==(const XmlNode&) const = default;
};

/// The root element that tinyxml2 reads from the text; empty when the text is malformed or has no element.
std::optional<XmlNode> ReadTinyXml(std::string_view text, bool collapse);

/// The root element of plainly written XML, read at the speed of copying it: elements, attributes, texts with the
/// five named references and numeric ones, CDATA, comments, and declarations before the root. Whatever it reads,
/// `ReadTinyXml` reads alike; anything else (a lone '&', a reference to nothing, a NUL, a DOCTYPE, text or a second
/// element beside the root, malformed XML) it leaves to `ReadTinyXml` by returning empty, so that what tinyxml2
/// accepts and refuses stays the whole rule.
std::optional<XmlNode> ReadPlainXml(std::string_view text, bool collapse);

}  // namespace ilumerio
