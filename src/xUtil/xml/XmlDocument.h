#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

struct XmlNode;

/// An element of an `XmlDocument`, valid as long as the document. A missing element is false and reads as empty,
/// so look-ups can be chained. Names are matched as written, prefix included.
class XmlElement {
public:
    XmlElement() = default;

    explicit operator bool() const { return m_Node != nullptr; }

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
    friend class XmlDocument;
    explicit XmlElement(XmlNode* node) : m_Node(node) {}

    XmlNode* m_Node = nullptr;
};

class XmlDocument {
public:
    enum class WhiteSpace {
        Collapse,  ///< Texts are trimmed, and every run of white space inside becomes one blank.
        Preserve,
    };

    /// Empty when the text is malformed or has no element. It is read as tinyxml2 reads it, with its references
    /// decoded.
    static std::optional<XmlDocument> Parse(std::string_view text, WhiteSpace whiteSpace = WhiteSpace::Collapse);

    XmlElement Root() const;

    /// The text of an element of this document, moved out rather than copied: the element's text reads as empty
    /// from then on, in every copy of the document.
    std::string TakeText(const XmlElement& element);

private:
    explicit XmlDocument(std::shared_ptr<XmlNode> root) : m_Root(std::move(root)) {}

    std::shared_ptr<XmlNode> m_Root;
};

}  // namespace ilumerio
