#pragma once

#include <optional>
#include <set>

#include "platform/desktop/Rect.h"
#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Works the keyboard and the mouse as if the user did. It lets go of everything when it is destroyed.
class InputInjector {
public:
    /// As programs see them, however the user has arranged the buttons.
    enum class Button { Primary = 1, Middle = 2, Secondary = 3, WheelUp = 4, WheelDown = 5 };

    explicit InputInjector(const XConnection& connection);
    ~InputInjector() { ReleaseAll(); }

    /// Takes Latin-1 characters and the editing, function, keypad, Shift, Control and Alt keys, and ignores the rest.
    /// A key stays down until its release. It refuses what the server or the system acts on by itself: Control+Alt
    /// with Delete, Backspace or F1 to F12, and any key that the keyboard map makes a console switch or the like.
    void InjectKeysym(uint32_t keysym, bool down);

    void MovePointer(Point position);
    void SetButton(Button button, bool down);

    /// The keys and buttons that were pressed through this object.
    void ReleaseAll();

    /// Switches Caps Lock and Scroll Lock off.
    void ReleaseToggleKeys();

private:
    /// The key that gives a keysym, and what has to change for it to do so.
    struct KeyPlace {
        unsigned keycode = 0;
        bool controlAltHeld = false;
        unsigned state = 0;    ///< The core state now.
        unsigned flipped = 0;  ///< The modifiers to change for this key alone.
        unsigned numLock = 0;  ///< Num Lock, when it is among them.
        unsigned lockedMods = 0;
    };

    std::optional<KeyPlace> Find(uint32_t keysym) const;
    void Press(uint32_t keysym);
    void SendKey(unsigned keycode, bool down);

    const XConnection& m_Connection;
    const std::optional<int> m_RepeatingKeyboard;
    std::set<unsigned> m_HeldKeys;
    std::set<Button> m_HeldButtons;
};

}  // namespace ilumerio::desktop
