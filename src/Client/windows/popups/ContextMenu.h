#pragma once

#include <functional>
#include <memory>

#include "Client/protocol/Menu.h"

class QMenu;
class QWidget;

namespace ilumerio {

/// A menu ready to pop up. `picked` gets the data of the item that the user picks.
std::unique_ptr<QMenu> CreateContextMenu(QWidget& owner, const std::vector<MenuEntry>& entries,
                                         const std::function<void(const std::string& data)>& picked);

}  // namespace ilumerio
