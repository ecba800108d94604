/*
 * Turns a tree of menu entries into a Qt menu: `CreateContextMenu` makes the root and `AddEntries`
 * fills it, calling itself for each submenu.
 */
#include "Client/windows/popups/ContextMenu.h"

#include <QMenu>

namespace ilumerio {
namespace {

void AddEntries(QMenu& menu, const std::vector<MenuEntry>& entries,
                const std::function<void(const std::string&)>& picked) {
    for (const MenuEntry& entry : entries) {
        const QString label = QString::fromStdString(entry.label);
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::Submenu:
            AddEntries(*menu.addMenu(label), entry.entries, picked);
            break;
        case MenuEntry::Kind::Item:
            // Each action keeps its own copy of `picked` and of the data, since the user may pick
            // it after `entries` and the caller's function are gone.
            menu.addAction(label, [picked, data = entry.data] { picked(data); })->setEnabled(entry.enabled);
            break;
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> CreateContextMenu(QWidget& owner, const std::vector<MenuEntry>& entries,
                                         const std::function<void(const std::string&)>& picked) {
    auto menu = std::make_unique<QMenu>(&owner);
    AddEntries(*menu, entries, picked);
    return menu;
}

}  // namespace ilumerio
