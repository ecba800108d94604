#pragma once

#include <set>

#include "platform/desktop/Rect.h"
#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Works the keyboard and the mouse as if the user did. It lets go of everything when it is destroyed.
class InputInjector {
public:
    /// As programs see them, however the user has arranged the buttons.
    enum class Button { Primary = 1, Middle = 2, Secondary = 3, WheelUp = 4, WheelDown = 5 };

    explicit InputInjector(const XConnection& connection) : m_Connection(connection) {}
    ~InputInjector() { ReleaseAll(); }

    /// Takes Latin-1 characters and the editing, function, keypad, Shift, Control and Alt keys, and ignores the rest,
    /// as it does Control+Alt+Delete.
    void InjectKeysym(uint32_t keysym, bool down);

    void MovePointer(Point position);
    void SetButton(Button button, bool down);

    /// The keys and buttons that were pressed through this object.
    void ReleaseAll();

    /// Switches Caps Lock and Scroll Lock off.
    void ReleaseToggleKeys();

private:
    void Type(uint32_t keysym);
    void SendKey(unsigned keycode, bool down);

    const XConnection& m_Connection;
    std::set<unsigned> m_HeldKeys;
    std::set<Button> m_HeldButtons;
};

}  // namespace ilumerio::desktop
