#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

/// The key under which a file dialog hands its choice, in base64, to the continuation of a command.
inline constexpr char kDialogResultKey[] = "r.e.s.u.l.t";

/// One command: its name, its XML, and the texts of the children of its "data" elements.
class CommandData {
public:
    using Entries = std::map<std::string, std::string>;

    struct ListItem {
        int index;
        std::string value;
    };

    /// Empty when the XML is malformed. Of a repeated key the first counts.
    /// "OPENFILE" is not parsed: its "filepath" is the text between the tags, as it stands.
    static std::optional<CommandData> Parse(std::string name, std::string xml);

    const std::string& Name() const { return m_Name; }
    const std::string& Xml() const { return m_Xml; }
    const Entries& All() const { return m_Entries; }

    /// Empty when the key is missing.
    const std::string& operator[](const std::string& key) const;

    /// The value moved out, for one that is too long to copy: the key reads as empty from then on.
    std::string Take(const std::string& key);

    /// Only the exact text "true" is true.
    bool Flag(const std::string& key) const { return (*this)[key] == "true"; }

    /// The leading decimal number, or 0.
    int32_t Number(const std::string& key) const;

    /// The non-empty values of "<prefix>0<suffix>", "<prefix>1<suffix>"... No index reaches the number of entries.
    std::vector<ListItem> List(std::string_view prefix, std::string_view suffix = {}) const;
    std::vector<std::string> ListValues(std::string_view prefix) const;

    /// What the file dialog chose: one path, or a list for `SplitFileList`.
    std::string DialogResult() const;

private:
    std::string m_Name;
    std::string m_Xml;
    Entries m_Entries;
};

/// The XML of a command with `chosen` as its dialog result, however it spells its data element or if it has none.
std::string WithDialogResult(std::string_view xml, std::string_view chosen);

}  // namespace ilumerio
