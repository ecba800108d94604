#include "platform/desktop/InputWatcher.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <array>
#include <span>
#include <utility>

#include "platform/system/Handle.h"

namespace ilumerio::desktop {

InputWatcher::InputWatcher(const XConnection& connection) : m_Connection(connection) {
    int unused = 0;
    XQueryExtension(connection.Get(), "XInputExtension", &m_Extension, &unused, &unused);

    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> input{};
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> devices{};
    for (const int type : {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawMotion})
        XISetMask(input.data(), type);
    XISetMask(devices.data(), XI_HierarchyChanged);
    XIEventMask masks[] = {{XIAllMasterDevices, input.size(), input.data()},
                           {XIAllDevices, devices.size(), devices.data()}};
    XISelectEvents(connection.Get(), connection.Root(), masks, std::size(masks));
    FindInjectingDevices();
}

void InputWatcher::FindInjectingDevices() {
    m_InjectingDevices.clear();
    int count = 0;
    const Handle<XIDeviceInfo, XIFreeDeviceInfo> devices(XIQueryDevice(m_Connection.Get(), XIAllDevices, &count));
    for (const XIDeviceInfo& device : std::span(devices.get(), devices ? count : 0)) {
        // A master device is its own source only when a program warps the pointer.
        const bool master = device.use == XIMasterPointer || device.use == XIMasterKeyboard;
        if (master || std::string_view(device.name).find("XTEST") != std::string_view::npos) {
            m_InjectingDevices.insert(device.deviceid);
        }
    }
}

void InputWatcher::OnEvent(XEvent& event) {
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    XGenericEventCookie& cookie = event.xcookie;
    if (event.type != GenericEvent || cookie.extension != m_Extension) return;
    if (cookie.evtype == XI_HierarchyChanged) return FindInjectingDevices();
    if (!XGetEventData(m_Connection.Get(), &cookie)) return;

    const auto& raw = *static_cast<const XIRawEvent*>(cookie.data);
    const bool local = !m_InjectingDevices.contains(raw.sourceid);
    if (raw.evtype == XI_RawMotion || raw.evtype == XI_RawButtonPress) {
        m_Activity.localMouse |= local;
    } else if (local) {
        OnLocalKey(raw.detail, raw.evtype == XI_RawKeyPress);
    }
    XFreeEventData(m_Connection.Get(), &cookie);
}

void InputWatcher::OnLocalKey(int keycode, bool down) {
    const bool wasPressed = m_ControlDown && m_F1Down;
    const KeySym keysym = XkbKeycodeToKeysym(m_Connection.Get(), keycode, 0, 0);
    if (keysym == XK_Control_L || keysym == XK_Control_R) m_ControlDown = down;
    if (keysym == XK_F1) m_F1Down = down;
    if (m_ControlDown && m_F1Down && !wasPressed) ++m_Activity.hotKeyPresses;
}

InputWatcher::Activity InputWatcher::TakeActivity() {
    return std::exchange(m_Activity, {});
}

}  // namespace ilumerio::desktop
