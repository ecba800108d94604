#include "settings/SettingsFile.h"

#include "platform/system/Files.h"

namespace ilumerio {

std::optional<XmlDocument> ReadSettingsFile(const std::string& path) {
    const auto text = ReadFile(path);
    // A path or a device name with two blanks in a row must come back as it was written.
    auto document = text ? XmlDocument::Parse(*text, XmlDocument::WhiteSpace::Preserve) : std::nullopt;
    if (text && !document) SetAside(path);
    return document;
}

bool WriteSettingsFile(const std::string& path, std::string_view xml) {
    return WriteFileAtomically(path, xml, FileAccess::OwnerOnly);
}

}  // namespace ilumerio
