#pragma once

#include <set>

#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Notices the user's own hands on the keyboard and the mouse, and tells them from injected input.
class InputWatcher {
public:
    struct Activity {
        bool localMouse = false;
        int hotKeyPresses = 0;  ///< Of Control+F1.
    };

    explicit InputWatcher(const XConnection& connection);

    void OnEvent(_XEvent& event);
    Activity TakeActivity();

private:
    void FindInjectingDevices();
    void OnLocalKey(int keycode, bool down);

    const XConnection& m_Connection;
    int m_Extension = 0;
    std::set<int> m_InjectingDevices;
    bool m_ControlDown = false;
    bool m_F1Down = false;
    Activity m_Activity;
};

}  // namespace ilumerio::desktop
