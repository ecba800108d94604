#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ilumerio {

/// Escapes &, <, > and the double quote, and drops the bytes that XML cannot hold.
std::string XmlEscape(std::string_view text);

/// Writes well-formed XML whatever the values hold. Names are the program's own and are written as given.
/// An empty element is "<a></a>". Nothing goes between elements: add line breaks with `Raw`.
class XmlWriter {
public:
    using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    XmlWriter& Open(std::string_view name, Attributes attributes = {});
    XmlWriter& Close();

    /// "<name a="..."/>".
    XmlWriter& Empty(std::string_view name, Attributes attributes = {});

    XmlWriter& Element(std::string_view name, std::string_view value) { return Open(name).Text(value).Close(); }
    XmlWriter& Element(std::string_view name, int64_t value) { return Element(name, std::to_string(value)); }
    XmlWriter& Text(std::string_view text) { return Raw(XmlEscape(text)); }

    /// For constants and for what another `XmlWriter` wrote.
    XmlWriter& Raw(std::string_view xml);

    /// The document, with the elements that are still open closed.
    std::string Xml() const;

private:
    void StartTag(std::string_view name, Attributes attributes);

    std::string m_Xml;
    std::vector<std::string> m_EndTags;
};

}  // namespace ilumerio
