/*
 * Turns XML text into a tree of XmlNode and answers look-ups on it. Parsing tries the plain reader
 * first and hands what that declines to tinyxml2, whose document is copied into the same kind of
 * tree. The document and its copies share ownership of the tree, while elements are bare pointers
 * into it. Nothing here adds or removes nodes after parsing, which keeps those pointers valid;
 * taking a text changes just the node's string.
 */
#include "xUtil/xml/XmlDocument.h"

#include <tinyxml2.h>

#include <algorithm>
#include <utility>

#include "xUtil/xml/XmlTree.h"

namespace ilumerio {
namespace {

// An object rather than a function, so that the searches below have it inline.
constexpr auto kIsWhiteSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };

/// A text trimmed, with every run of white space inside it made one blank. tinyxml2's own collapsing calls isspace
/// for every byte.
std::string Collapsed(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    for (auto word = text.begin(); (word = std::find_if_not(word, text.end(), kIsWhiteSpace)) != text.end();) {
        const auto end = std::find_if(word, text.end(), kIsWhiteSpace);
        // The blank is written in front of a later word, so none is left at the end: "  a \n b "
        // gives "a b".
        if (!collapsed.empty()) collapsed += ' ';
        collapsed.append(word, end);
        word = end;
    }
    return collapsed;
}

// Copies the element and, by recursion, those below it, so that nothing points into the tinyxml2
// document, which ends with ReadTinyXml.
XmlNode Copied(const tinyxml2::XMLElement& element, bool collapse) {
    XmlNode node{.name = element.Name()};
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        node.attributes.emplace_back(attribute->Name(), attribute->Value());
    // Text counts only as the very first child: "<a><b/>x</a>" has an empty text, just as in the
    // plain reader.
    const tinyxml2::XMLNode* first = element.FirstChild();
    if (const tinyxml2::XMLText* text = first ? first->ToText() : nullptr) {
        // The text of a CDATA section stands as it is written.
        node.text = collapse && !text->CData() ? Collapsed(text->Value()) : text->Value();
    }
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        node.children.push_back(Copied(*child, collapse));
    return node;
}

// The pointer leads into the vector itself and would dangle if the vector grew. An empty name
// matches the first node.
XmlNode* FirstNamed(std::vector<XmlNode>& nodes, std::string_view name) {
    const auto found =
        std::ranges::find_if(nodes, [&](const XmlNode& node) { return name.empty() || node.name == name; });
    return found == nodes.end() ? nullptr : &*found;
}

}  // namespace

std::optional<XmlNode> ReadTinyXml(std::string_view text, bool collapse) {
    // Texts are collapsed as they are copied.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Text without an element, such as a comment alone, is refused through the root test.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return std::nullopt;
    }
    return Copied(*document.RootElement(), collapse);
}

std::string XmlElement::Name() const {
    return m_Node ? m_Node->name : "";
}

std::string XmlElement::Text() const {
    return m_Node ? m_Node->text : "";
}

std::string XmlElement::Attribute(std::string_view name) const {
    if (!m_Node) return "";
    const auto found = std::ranges::find(m_Node->attributes, name, [](const auto& pair) { return pair.first; });
    // An absent attribute and an empty one read the same; HasAttribute tells them apart.
    return found == m_Node->attributes.end() ? "" : found->second;
}

bool XmlElement::HasAttribute(std::string_view name) const {
    return m_Node && std::ranges::find(m_Node->attributes, name, [](const auto& pair) { return pair.first; }) !=
                         m_Node->attributes.end();
}

XmlElement XmlElement::Child(std::string_view name) const {
    // A missing parent gives a missing child, so a chain of look-ups needs one test at its end.
    return XmlElement(m_Node ? FirstNamed(m_Node->children, name) : nullptr);
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    if (!m_Node) return children;
    for (XmlNode& child : m_Node->children) {
        if (name.empty() || child.name == name) children.push_back(XmlElement(&child));
    }
    return children;
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, WhiteSpace whiteSpace) {
    const bool collapse = whiteSpace == WhiteSpace::Collapse;
    std::optional<XmlNode> root = ReadPlainXml(text, collapse);
    // A refusal by the plain reader does not mean malformed text: it also declines a DOCTYPE or an
    // unknown reference such as "&x;". Only tinyxml2's refusal is final.
    if (!root) root = ReadTinyXml(text, collapse);
    if (!root) return std::nullopt;
    return XmlDocument(std::make_shared<XmlNode>(std::move(*root)));
}

XmlElement XmlDocument::Root() const {
    // The element does not share ownership, so at least one copy of the document must outlive it.
    return XmlElement(m_Root.get());
}

std::string XmlDocument::TakeText(const XmlElement& element) {
    // The const covers the handle, not the node it points to. A second call for the same element
    // gives an empty text, as does a missing element.
    return element.m_Node ? std::exchange(element.m_Node->text, {}) : "";
}

}  // namespace ilumerio
