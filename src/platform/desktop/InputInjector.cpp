#include "platform/desktop/InputInjector.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <string_view>
#include <utility>

#include "platform/system/Handle.h"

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

/// With Control and Alt held these end the session, switch the console away or call up the system's own dialog.
constexpr KeysymRange kRefusedWithControlAlt[] = {
    {XK_BackSpace, XK_BackSpace}, {XK_F1, XK_F12}, {XK_KP_Delete, XK_KP_Delete}, {XK_Delete, XK_Delete}};

/// What the X server does itself, whoever has the focus: switch consoles, change the video mode, break grabs, or end.
bool IsServerAction(KeySym keysym) {
    return (keysym & ~KeySym{0xFF}) == 0x1008FE00 || keysym == XK_Terminate_Server;
}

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

void FreeKeyboard(XkbDescPtr keyboard) {
    XkbFreeKeyboard(keyboard, 0, True);
}

/// The keyboard that XTest types with, unless the server repeats nothing that is held on it anyway.
std::optional<int> FindRepeatingKeyboard(Display* display) {
    int count = 0;
    const Handle<XIDeviceInfo, XIFreeDeviceInfo> devices(XIQueryDevice(display, XIAllDevices, &count));
    const auto* found = std::find_if(devices.get(), devices.get() + count, [](const XIDeviceInfo& device) {
        return device.use == XISlaveKeyboard && std::string_view(device.name).find("XTEST") != std::string_view::npos;
    });
    if (found == devices.get() + count) return std::nullopt;
    const Handle<XkbDescRec, FreeKeyboard> keyboard(XkbAllocKeyboard());
    if (!keyboard) return std::nullopt;
    keyboard->device_spec = found->deviceid;
    if (XkbGetControls(display, XkbControlsEnabledMask, keyboard.get()) != Success) return std::nullopt;
    if (!(keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask)) return std::nullopt;
    return found->deviceid;
}

}  // namespace

InputInjector::InputInjector(const XConnection& connection)
    : m_Connection(connection), m_RepeatingKeyboard(FindRepeatingKeyboard(connection.Get())) {}

void InputInjector::InjectKeysym(uint32_t keysym, bool down) {
    if (IsIn(kModifiers, keysym)) {
        SendKey(XKeysymToKeycode(m_Connection.Get(), keysym), down);
    } else if (down) {
        Press(keysym);
    } else if (const std::optional<KeyPlace> place = Find(keysym)) {
        SendKey(place->keycode, false);
    }
    XFlush(m_Connection.Get());
}

std::optional<InputInjector::KeyPlace> InputInjector::Find(uint32_t keysym) const {
    Display* display = m_Connection.Get();
    XkbStateRec keyboard{};
    XkbGetState(display, XkbUseCoreKbd, &keyboard);
    const unsigned controlAlt = ControlMask | Mod1Mask;
    KeyPlace place{.controlAltHeld = (keyboard.mods & controlAlt) == controlAlt,
                   .state = static_cast<unsigned>(XkbBuildCoreState(keyboard.mods, keyboard.group)),
                   .lockedMods = keyboard.locked_mods};
    if (IsIn(kOtherKeys, keysym)) place.keycode = XKeysymToKeycode(display, keysym);
    if (IsIn(kCharacters, keysym) || IsIn(kKeypad, keysym)) {
        const unsigned state = place.state & ~controlAlt;
        const unsigned level3 = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift) & ~state;
        const unsigned numLock = IsIn(kKeypad, keysym) ? XkbKeysymToModifiers(display, XK_Num_Lock) : 0;
        for (const unsigned flipped : {0U, numLock, unsigned{ShiftMask}, level3, ShiftMask | level3}) {
            place.keycode = FindKey(display, keysym, state ^ flipped);
            place.flipped = flipped;
            place.numLock = flipped & numLock;
            if (place.keycode != 0) break;
        }
    }
    if (place.keycode == 0) return std::nullopt;
    return place;
}

void InputInjector::Press(uint32_t keysym) {
    Display* display = m_Connection.Get();
    const std::optional<KeyPlace> place = Find(keysym);
    if (!place || (place->controlAltHeld && IsIn(kRefusedWithControlAlt, keysym))) return;
    unsigned consumed = 0;
    KeySym meant = NoSymbol;
    XkbLookupKeySym(display, place->keycode, place->state ^ place->flipped, &consumed, &meant);
    if (IsServerAction(meant)) return;

    // Shift and the third level are changed for this key alone; a key that is down already is pressed again, as the
    // server repeats one.
    std::vector<std::pair<unsigned, bool>> strokes;
    if (place->flipped & ShiftMask) strokes = StrokesToFlipShift(display, place->state & ShiftMask);
    if (place->flipped & ~ShiftMask & ~place->numLock)
        strokes.emplace_back(XKeysymToKeycode(display, XK_ISO_Level3_Shift), true);
    if (m_HeldKeys.contains(place->keycode)) SendKey(place->keycode, false);
    for (const auto& [key, down] : strokes)
        XTestFakeKeyEvent(display, key, down, CurrentTime);
    if (place->numLock) XkbLockModifiers(display, XkbUseCoreKbd, place->numLock, ~place->lockedMods & place->numLock);
    SendKey(place->keycode, true);
    for (auto stroke = strokes.rbegin(); stroke != strokes.rend(); ++stroke)
        XTestFakeKeyEvent(display, stroke->first, !stroke->second, CurrentTime);
    if (place->numLock) XkbLockModifiers(display, XkbUseCoreKbd, place->numLock, place->lockedMods & place->numLock);
}

void InputInjector::SendKey(unsigned keycode, bool down) {
    const bool changed = down ? m_HeldKeys.insert(keycode).second : m_HeldKeys.erase(keycode) > 0;
    if (!changed || keycode == 0) return;
    // The server would repeat a held key, and the viewer repeats it anyway; so while a remote key is down the
    // keyboard that XTest types with repeats nothing.
    if (m_RepeatingKeyboard && m_HeldKeys.size() == (down ? 1 : 0))
        XkbChangeEnabledControls(m_Connection.Get(), *m_RepeatingKeyboard, XkbRepeatKeysMask,
                                 down ? 0 : XkbRepeatKeysMask);
    XTestFakeKeyEvent(m_Connection.Get(), keycode, down, CurrentTime);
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
