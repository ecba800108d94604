#include "xUtil/xml/XmlDocument.h"

#include <tinyxml2.h>

namespace ilumerio {
namespace {

std::string TextOrEmpty(const char* text) {
    return text ? text : "";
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
    return TextOrEmpty(m_Element ? m_Element->GetText() : nullptr);
}

std::string XmlElement::Attribute(std::string_view name) const {
    return TextOrEmpty(m_Element ? m_Element->Attribute(std::string(name).c_str()) : nullptr);
}

bool XmlElement::HasAttribute(std::string_view name) const {
    return m_Element && m_Element->FindAttribute(std::string(name).c_str());
}

XmlElement XmlElement::Child(std::string_view name) const {
    return XmlElement(m_Element ? FirstNamed(m_Element->FirstChildElement(), name) : nullptr);
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    for (const auto* child = Child(name).m_Element; child; child = FirstNamed(child->NextSiblingElement(), name)) {
        children.emplace_back(child);
    }
    return children;
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, WhiteSpace whiteSpace) {
    const auto mode =
        whiteSpace == WhiteSpace::Collapse ? tinyxml2::COLLAPSE_WHITESPACE : tinyxml2::PRESERVE_WHITESPACE;
    auto document = std::make_shared<tinyxml2::XMLDocument>(true, mode);
    if (document->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !document->RootElement()) {
        return std::nullopt;
    }
    return XmlDocument(std::move(document));
}

XmlElement XmlDocument::Root() const {
    return XmlElement(m_Document->RootElement());
}

}  // namespace ilumerio
