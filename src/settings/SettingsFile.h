#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

/// What the settings files share: a root of sections, each with one element for each key.
namespace ilumerio {

/// Empty when the file is missing or damaged; a damaged one is set aside.
std::optional<XmlDocument> ReadSettingsFile(const std::string& path);

/// Atomically, and for the owner only.
bool WriteSettingsFile(const std::string& path, std::string_view xml);

/// An element of a section and the member that holds its value.
template <typename Section, typename Value = std::string>
struct SettingsKey {
    std::string_view name;
    Value Section::*member;
    std::string_view whenEmpty = {};  ///< What an empty element stands for.
};

/// Unknown keys are skipped, and the last of a repeated key wins.
template <typename Section, typename Value, size_t Count>
void ReadSection(const XmlElement& element, const SettingsKey<Section, Value> (&keys)[Count], Section& section) {
    for (const auto& key : keys) {
        for (const XmlElement& child : element.Children(key.name)) {
            std::string text = child.Text();
            Trim(text);
            if (text.empty()) text = key.whenEmpty;
            if constexpr (std::is_integral_v<Value>) {
                section.*key.member = static_cast<Value>(ToInt(text));
            } else {
                section.*key.member = std::move(text);
            }
        }
    }
}

/// One line for each key, indented with tabs.
template <typename Section, typename Value, size_t Count>
void WriteSection(XmlWriter& writer, std::string_view name, const SettingsKey<Section, Value> (&keys)[Count],
                  const Section& section) {
    writer.Raw("\t").Open(name).Raw("\n");
    for (const auto& key : keys)
        writer.Raw("\t\t").Element(key.name, section.*key.member).Raw("\n");
    writer.Raw("\t").Close().Raw("\n");
}

}  // namespace ilumerio
