/*
 * Keeps at most one party in `m_Holder` and injects input from that party alone; another's pointer
 * event can move its marker or, with a fresh left click, take over. `m_Buttons` is the button
 * state last injected. `Revoke` ends a hold, whether through the local mouse, the party's end or
 * another party's click.
 */
#include "sharing/server/RemoteControl.h"

namespace ilumerio::sharing {
namespace {

using Button = desktop::InputInjector::Button;

constexpr std::chrono::milliseconds kLocalMouseRest{500};

}  // namespace

void RemoteControl::OnKey(uint32_t party, const KeyEvent& event) {
    // A release passes even when the focus has moved on, or the key would stay down.
    if (m_Holder != party || (event.down && !m_Windows.TakesKeys(m_Stack))) return;
    m_Injector.InjectKeysym(event.keysym, event.down);
}

bool RemoteControl::OnPointer(uint32_t party, const PointerEvent& event, uint8_t previousButtons) {
    // Only buttons newly down count: 5 after 1 gives 4. So dragging in with the left button
    // already held takes no control.
    const uint8_t pressed = event.buttons & ~previousButtons;
    if (!m_Windows.TakesPointer(event.position, m_Stack)) {
        // Outside what is shared, the holder can let buttons go but press none.
        if (m_Holder == party) SetButtons(m_Buttons & event.buttons);
        return false;
    }
    if (m_Holder != party && (!(pressed & kLeft) || !TakeControl(party))) {
        Mark(party, event.position);
        return false;
    }
    if (const auto marker = m_Markers.find(party); marker != m_Markers.end()) marker->second.Hide();

    m_Injector.MovePointer(event.position);
    SetButtons(event.buttons);
    // A wheel step is a press and release at once, so a bit that stays set scrolls no further.
    if (pressed & (kWheelUp | kWheelDown)) {
        for (const bool down : {true, false})
            m_Injector.SetButton(pressed & kWheelUp ? Button::WheelUp : Button::WheelDown, down);
    }
    return true;
}

void RemoteControl::SetButtons(uint8_t buttons) {
    m_Buttons = buttons;
    m_Injector.SetButton(Button::Primary, buttons & kLeft);
    m_Injector.SetButton(Button::Middle, buttons & kMiddle);
    m_Injector.SetButton(Button::Secondary, buttons & kRight);
}

bool RemoteControl::TakeControl(uint32_t party) {
    if (m_Holder == party) return true;
    // A holder in the middle of a left drag keeps the control.
    if ((m_Buttons & kLeft) || Clock::now() < m_LocalMouseRestsAt) return false;
    Revoke();
    m_Holder = party;
    return true;
}

void RemoteControl::OnPartyEnded(uint32_t party) {
    if (m_Holder == party) Revoke();
    m_Markers.erase(party);
}

void RemoteControl::Mark(uint32_t party, desktop::Point position) {
    auto marker = m_Markers.find(party);
    if (marker == m_Markers.end()) marker = m_Markers.try_emplace(party, m_Connection, m_MarkersMade++).first;
    marker->second.MoveTo(position);
}

void RemoteControl::OnLocalMouse() {
    m_LocalMouseRestsAt = Clock::now() + kLocalMouseRest;
    Revoke();
}

void RemoteControl::Revoke() {
    m_Holder.reset();
    m_Buttons = 0;
    m_Injector.ReleaseAll();
}

}  // namespace ilumerio::sharing
