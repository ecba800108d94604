#pragma once

#include <map>
#include <optional>

#include "platform/desktop/InputInjector.h"
#include "platform/desktop/PointerMarker.h"
#include "sharing/protocol/ViewerMessages.h"
#include "sharing/server/SharedWindows.h"

namespace ilumerio::sharing {

/// Decides which of the parties that may control the computer does so now, and injects its input.
/// A party takes the control with a left click, and the local user takes it back by touching the mouse. Where the
/// others point is marked on the screen, for everybody to see.
class RemoteControl {
public:
    RemoteControl(const desktop::XConnection& connection, const SharedWindows& windows)
        : m_Connection(connection), m_Stack(connection), m_Windows(windows), m_Injector(connection) {}

    void OnKey(uint32_t party, const KeyEvent& event);

    /// `event` is in screen coordinates, and `previousButtons` are those of the party's last one.
    /// True when the pointer has been moved.
    bool OnPointer(uint32_t party, const PointerEvent& event, uint8_t previousButtons);

    void OnPartyEnded(uint32_t party);
    void OnLocalMouse();
    void ReleaseToggleKeys() { m_Injector.ReleaseToggleKeys(); }

    /// Also lets go of the keys and buttons that the holder has down.
    void Revoke();

private:
    bool TakeControl(uint32_t party);
    void SetButtons(uint8_t buttons);
    void Mark(uint32_t party, desktop::Point position);

    const desktop::XConnection& m_Connection;
    const desktop::WindowStack m_Stack;
    const SharedWindows& m_Windows;
    desktop::InputInjector m_Injector;
    std::optional<uint32_t> m_Holder;
    uint8_t m_Buttons = 0;
    Clock::time_point m_LocalMouseRestsAt;
    std::map<uint32_t, desktop::PointerMarker> m_Markers;
    int m_MarkersMade = 0;
};

}  // namespace ilumerio::sharing
