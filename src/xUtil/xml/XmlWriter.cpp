#include "xUtil/xml/XmlWriter.h"

#include "xUtil/text/Text.h"

namespace ilumerio {

std::string XmlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : KeepValidUtf8(text, "\t\r\n")) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void XmlWriter::StartTag(std::string_view name, Attributes attributes) {
    Raw("<").Raw(name);
    for (const auto& [key, value] : attributes)
        Raw(" ").Raw(key).Raw("=\"").Text(value).Raw("\"");
}

XmlWriter& XmlWriter::Open(std::string_view name, Attributes attributes) {
    StartTag(name, attributes);
    m_EndTags.push_back("</" + std::string(name) + ">");
    return Raw(">");
}

XmlWriter& XmlWriter::Close() {
    Raw(m_EndTags.back());
    m_EndTags.pop_back();
    return *this;
}

XmlWriter& XmlWriter::Empty(std::string_view name, Attributes attributes) {
    StartTag(name, attributes);
    return Raw("/>");
}

XmlWriter& XmlWriter::Raw(std::string_view xml) {
    m_Xml += xml;
    return *this;
}

std::string XmlWriter::Xml() const {
    std::string xml = m_Xml;
    for (auto tag = m_EndTags.rbegin(); tag != m_EndTags.rend(); ++tag)
        xml += *tag;
    return xml;
}

}  // namespace ilumerio
