#include "xUtil/xml/XmlDocument.h"

#include <tinyxml2.h>

#include <algorithm>

namespace ilumerio {
namespace {

std::string TextOrEmpty(const char* text) {
    return text ? text : "";
}

// An object rather than a function, so that the searches below have it inline.
constexpr auto kIsWhiteSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };

/// A text trimmed, with every run of white space inside it made one blank, as tinyxml2 collapses it. tinyxml2 calls
/// isspace for every byte, which made a command of 10 MiB hold the UI thread for some 40 ms more.
std::string Collapsed(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    for (auto word = text.begin(); (word = std::find_if_not(word, text.end(), kIsWhiteSpace)) != text.end();) {
        const auto end = std::find_if(word, text.end(), kIsWhiteSpace);
        if (!collapsed.empty()) collapsed += ' ';
        collapsed.append(word, end);
        word = end;
    }
    return collapsed;
}

const tinyxml2::XMLElement* FirstNamed(const tinyxml2::XMLElement* element, std::string_view name) {
    while (element && !name.empty() && element->Name() != name)
        element = element->NextSiblingElement();
    return element;
}

}  // namespace

std::string XmlElement::Name() const {
    return TextOrEmpty(m_Element ? m_Element->Name() : nullptr);
}

std::string XmlElement::Text() const {
    const tinyxml2::XMLNode* first = m_Element ? m_Element->FirstChild() : nullptr;
    const tinyxml2::XMLText* text = first ? first->ToText() : nullptr;
    if (!text) return "";
    // The text of a CDATA section stands as it is written.
    return m_Collapse && !text->CData() ? Collapsed(text->Value()) : text->Value();
}

std::string XmlElement::Attribute(std::string_view name) const {
    return TextOrEmpty(m_Element ? m_Element->Attribute(std::string(name).c_str()) : nullptr);
}

bool XmlElement::HasAttribute(std::string_view name) const {
    return m_Element && m_Element->FindAttribute(std::string(name).c_str());
}

XmlElement XmlElement::Child(std::string_view name) const {
    return {m_Element ? FirstNamed(m_Element->FirstChildElement(), name) : nullptr, m_Collapse};
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    for (const auto* child = Child(name).m_Element; child; child = FirstNamed(child->NextSiblingElement(), name)) {
        children.emplace_back(child, m_Collapse);
    }
    return children;
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, WhiteSpace whiteSpace) {
    // Texts are collapsed as they are read.
    auto document = std::make_shared<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !document->RootElement()) {
        return std::nullopt;
    }
    return XmlDocument(std::move(document), whiteSpace == WhiteSpace::Collapse);
}

XmlElement XmlDocument::Root() const {
    return {m_Document->RootElement(), m_Collapse};
}

}  // namespace ilumerio
