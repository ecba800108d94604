#include "platform/desktop/InputInjector.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace ilumerio::desktop {
namespace {

using KeysymRange = std::pair<uint32_t, uint32_t>;

constexpr KeysymRange kCharacters[] = {{XK_space, XK_asciitilde}, {XK_nobreakspace, XK_ydiaeresis}};
constexpr KeysymRange kModifiers[] = {{XK_Shift_L, XK_Control_R}, {XK_Alt_L, XK_Alt_R}};
constexpr KeysymRange kKeypad[] = {{XK_KP_Home, XK_KP_Delete}, {XK_KP_Multiply, XK_KP_9}};
constexpr KeysymRange kOtherKeys[] = {{XK_BackSpace, XK_Tab},
                                      {XK_Clear, XK_Clear},
                                      {XK_Return, XK_Return},
                                      {XK_Pause, XK_Pause},
                                      {XK_Escape, XK_Escape},
                                      {XK_Kanji, XK_Kanji},
                                      {XK_Kana_Shift, XK_Kana_Shift},
                                      {XK_Home, XK_End},
                                      {XK_Select, XK_Insert},
                                      {XK_Help, XK_Break},
                                      {XK_KP_Space, XK_KP_Space},
                                      {XK_KP_Tab, XK_KP_Tab},
                                      {XK_KP_Enter, XK_KP_Enter},
                                      {XK_KP_F1, XK_KP_F4},
                                      {XK_F1, XK_F24},
                                      {XK_Delete, XK_Delete}};

bool IsIn(const auto& ranges, uint32_t keysym) {
    return std::ranges::any_of(ranges,
                               [&](KeysymRange range) { return keysym >= range.first && keysym <= range.second; });
}

/// The key that gives `keysym` in the keyboard state `state`, or 0.
unsigned FindKey(Display* display, uint32_t keysym, unsigned state) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    for (int keycode = first; keycode <= last; ++keycode) {
        unsigned consumed = 0;
        KeySym found = NoSymbol;
        if (XkbLookupKeySym(display, keycode, state, &consumed, &found) && found == keysym) return keycode;
    }
    return 0;
}

/// The key strokes, as (keycode, down), that turn Shift from what it is into its opposite.
std::vector<std::pair<unsigned, bool>> StrokesToFlipShift(Display* display, bool shifted) {
    if (!shifted) return {{XKeysymToKeycode(display, XK_Shift_L), true}};
    std::array<char, 32> held{};
    XQueryKeymap(display, held.data());
    std::vector<std::pair<unsigned, bool>> strokes;
    for (const KeySym shift : {XK_Shift_L, XK_Shift_R}) {
        const unsigned keycode = XKeysymToKeycode(display, shift);
        if (held[keycode / 8] >> keycode % 8 & 1) strokes.emplace_back(keycode, false);
    }
    return strokes;
}

}  // namespace

void InputInjector::InjectKeysym(uint32_t keysym, bool down) {
    if (IsIn(kModifiers, keysym)) {
        SendKey(XKeysymToKeycode(m_Connection.Get(), keysym), down);
    } else if (down) {
        // The server would repeat a held key for as long as its release is delayed, and the sender repeats it anyway.
        Type(keysym);
    }
    XFlush(m_Connection.Get());
}

void InputInjector::Type(uint32_t keysym) {
    Display* display = m_Connection.Get();
    XkbStateRec keyboard{};
    XkbGetState(display, XkbUseCoreKbd, &keyboard);
    const unsigned controlAlt = ControlMask | Mod1Mask;
    if ((keysym == XK_Delete || keysym == XK_KP_Delete) && (keyboard.mods & controlAlt) == controlAlt) return;

    unsigned keycode = IsIn(kOtherKeys, keysym) ? XKeysymToKeycode(display, keysym) : 0;
    std::vector<std::pair<unsigned, bool>> strokes;
    if (IsIn(kCharacters, keysym) || IsIn(kKeypad, keysym)) {
        const unsigned state = XkbBuildCoreState(keyboard.mods & ~controlAlt, keyboard.group);
        const unsigned shift = ShiftMask;
        const unsigned level3 = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift) & ~state;
        const unsigned numLock = IsIn(kKeypad, keysym) ? XkbKeysymToModifiers(display, XK_Num_Lock) : 0;
        for (const unsigned flipped : {0U, numLock, shift, level3, shift | level3}) {
            keycode = FindKey(display, keysym, state ^ flipped);
            if (keycode == 0) continue;
            if (flipped & shift) strokes = StrokesToFlipShift(display, state & shift);
            if (flipped & level3) strokes.emplace_back(XKeysymToKeycode(display, XK_ISO_Level3_Shift), true);
            if (flipped & numLock) XkbLockModifiers(display, XkbUseCoreKbd, numLock, ~state & numLock);
            break;
        }
    }
    if (keycode == 0) return;

    strokes.emplace_back(keycode, true);
    for (const auto& [key, down] : strokes)
        XTestFakeKeyEvent(display, key, down, CurrentTime);
    for (auto stroke = strokes.rbegin(); stroke != strokes.rend(); ++stroke)
        XTestFakeKeyEvent(display, stroke->first, !stroke->second, CurrentTime);
    const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (IsIn(kKeypad, keysym)) XkbLockModifiers(display, XkbUseCoreKbd, numLock, keyboard.locked_mods & numLock);
}

void InputInjector::SendKey(unsigned keycode, bool down) {
    const bool changed = down ? m_HeldKeys.insert(keycode).second : m_HeldKeys.erase(keycode) > 0;
    if (changed && keycode != 0) XTestFakeKeyEvent(m_Connection.Get(), keycode, down, CurrentTime);
}

void InputInjector::MovePointer(Point position) {
    XTestFakeMotionEvent(m_Connection.Get(), DefaultScreen(m_Connection.Get()), position.x, position.y, CurrentTime);
    XFlush(m_Connection.Get());
}

void InputInjector::SetButton(Button button, bool down) {
    if (!(down ? m_HeldButtons.insert(button).second : m_HeldButtons.erase(button) > 0)) return;
    std::array<unsigned char, 32> meanings{};
    XGetPointerMapping(m_Connection.Get(), meanings.data(), meanings.size());
    const auto physical = std::ranges::find(meanings, static_cast<unsigned char>(button));
    if (physical == meanings.end()) return;
    XTestFakeButtonEvent(m_Connection.Get(), physical - meanings.begin() + 1, down, CurrentTime);
    XFlush(m_Connection.Get());
}

void InputInjector::ReleaseAll() {
    while (!m_HeldKeys.empty())
        SendKey(*m_HeldKeys.begin(), false);
    while (!m_HeldButtons.empty())
        SetButton(*m_HeldButtons.begin(), false);
    XFlush(m_Connection.Get());
}

void InputInjector::ReleaseToggleKeys() {
    Display* display = m_Connection.Get();
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | XkbKeysymToModifiers(display, XK_Scroll_Lock), 0);
    XFlush(display);
}

}  // namespace ilumerio::desktop
