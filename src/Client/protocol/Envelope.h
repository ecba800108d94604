#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {

/// Writes "<root><command>NAME</command><data>...</data></root>", the shape of all that passes between the client and
/// its screens. Values are escaped, so that no text of a peer can add an element.
class Envelope {
public:
    Envelope& Add(std::string_view key, std::string_view value);
    Envelope& Add(std::string_view key, int64_t value) { return Add(key, std::to_string(value)); }

    /// Writes "true" or "false".
    Envelope& AddFlag(std::string_view key, bool value) { return Add(key, value ? "true" : "false"); }

    /// What is added up to the next `Close` goes inside `key`. A `Close` without an `Open` ends the data element.
    Envelope& Open(std::string_view key);
    Envelope& Close();

    /// For a fragment that an `XmlWriter` wrote.
    Envelope& Raw(std::string_view fragment);

    const std::string& Name() const { return m_Name; }
    std::string Xml() const { return m_Writer.Xml(); }

protected:
    Envelope(std::string_view root, std::string_view name);

private:
    std::string m_Name;
    XmlWriter m_Writer;
};

/// From the client to a screen: `UiEvent("CALLHELD").Add("callid", callId).Xml()`.
class UiEvent : public Envelope {
public:
    explicit UiEvent(std::string_view name) : Envelope("xelvar2Flex", name) {}
};

/// From a screen, or from the client itself, to the command handler.
class UiCommand : public Envelope {
public:
    explicit UiCommand(std::string_view name) : Envelope("flex2Xelvar", name) {}
};

}  // namespace ilumerio
