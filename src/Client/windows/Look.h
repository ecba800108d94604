#pragma once

#include <QColor>

/// The colours of what Qt draws itself: menus, dialogs, toasts and panes. The screens' theme has the same.
namespace ilumerio::look {

inline constexpr QColor kBackground(0x12, 0x14, 0x18);
inline constexpr QColor kSurface(0x1C, 0x1F, 0x26);
inline constexpr QColor kOutline(0x32, 0x37, 0x42);
inline constexpr QColor kText(0xE8, 0xEA, 0xEF);
inline constexpr QColor kMutedText(0x9A, 0xA1, 0xAF);
inline constexpr QColor kAccent(0x5B, 0x8C, 0xFF);

/// Gives the application its style, palette, font and icon.
void Apply();

}  // namespace ilumerio::look
