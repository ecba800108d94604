#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };

    Kind kind = Kind::Item;
    std::string label;
    std::string data;  ///< Goes back to the screen when the item is picked.
    bool enabled = true;
    std::vector<MenuEntry> entries;  ///< Of a submenu, which has none of its own.
};

/// The "menuitem" children of the root. Empty when the XML is malformed.
std::vector<MenuEntry> ParseMenu(std::string_view xml);

}  // namespace ilumerio
