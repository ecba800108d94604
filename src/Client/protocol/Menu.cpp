#include "Client/protocol/Menu.h"

#include "xUtil/xml/XmlDocument.h"

namespace ilumerio {
namespace {

std::vector<MenuEntry> EntriesOf(const XmlElement& parent, bool isSubmenu) {
    std::vector<MenuEntry> entries;
    for (const XmlElement& item : parent.Children("menuitem")) {
        if (!isSubmenu && item.Child()) {
            entries.push_back(
                {.kind = MenuEntry::Kind::Submenu, .label = item.Attribute("label"), .entries = EntriesOf(item, true)});
        } else if (!item.HasAttribute("type")) {
            entries.push_back({.label = item.Attribute("label"),
                               .data = item.Attribute("data"),
                               .enabled = item.Attribute("enabled") != "false"});
        } else if (item.Attribute("type") == "separator") {
            entries.push_back({.kind = MenuEntry::Kind::Separator});
        }
    }
    return entries;
}

}  // namespace

std::vector<MenuEntry> ParseMenu(std::string_view xml) {
    const auto document = XmlDocument::Parse(xml);
    return document ? EntriesOf(document->Root(), false) : std::vector<MenuEntry>();
}

}  // namespace ilumerio
