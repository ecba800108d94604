#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace ilumerio {

/// An element of an `XmlDocument`, valid as long as the document. A missing element is false and reads as empty,
/// so look-ups can be chained. Names are matched as written, prefix included.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(const tinyxml2::XMLElement* element, bool collapse) : m_Element(element), m_Collapse(collapse) {}

    explicit operator bool() const { return m_Element != nullptr; }

    std::string Name() const;

    /// The text at the start of the element, unescaped.
    std::string Text() const;
    std::string Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;

    /// The first child of that name; without a name, the first of all.
    XmlElement Child(std::string_view name = {}) const;
    std::string ChildText(std::string_view name) const { return Child(name).Text(); }

    /// The children of that name; without a name, all of them.
    std::vector<XmlElement> Children(std::string_view name = {}) const;

private:
    const tinyxml2::XMLElement* m_Element = nullptr;
    bool m_Collapse = false;  ///< Whether its document collapses white space.
};

class XmlDocument {
public:
    enum class WhiteSpace {
        Collapse,  ///< Texts are trimmed, and every run of white space inside becomes one blank.
        Preserve,
    };

    /// Empty when the text is malformed or has no element.
    static std::optional<XmlDocument> Parse(std::string_view text, WhiteSpace whiteSpace = WhiteSpace::Collapse);

    XmlElement Root() const;

private:
    XmlDocument(std::shared_ptr<const tinyxml2::XMLDocument> document, bool collapse)
        : m_Document(std::move(document)), m_Collapse(collapse) {}

    std::shared_ptr<const tinyxml2::XMLDocument> m_Document;
    bool m_Collapse;
};

}  // namespace ilumerio
