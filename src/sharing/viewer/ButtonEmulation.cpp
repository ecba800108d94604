/*
 * Holds back a lone left or right press until the other button joins it, the pointer moves away,
 * the button is released or the time runs out. The caller has to call TakeExpired once Deadline
 * has passed, or a press held still stays back.
 */
#include "sharing/viewer/ButtonEmulation.h"

#include <utility>

namespace ilumerio::sharing {
namespace {

constexpr uint8_t kOuter = kLeft | kRight;
constexpr int kTolerance = 4;

}  // namespace

std::vector<PointerEvent> ButtonEmulation::OnPointer(PointerEvent event, Clock::time_point now) {
    const uint8_t held = event.buttons & kOuter;
    const uint8_t before = std::exchange(m_Held, held);

    if (m_Pending) {
        const Point from = m_Pending->position;
        const bool moved =
            std::max(std::abs(event.position.x - from.x), std::abs(event.position.y - from.y)) > kTolerance;
        // A drag from x 10 to 15 exceeds the tolerance of 4; the press goes first, at the place
        // where it began.
        if (moved || (before & ~held)) return {*std::exchange(m_Pending, {}), event};
        // The press has not been sent yet, so a small movement goes out without its button.
        if (held != kOuter) return {{static_cast<uint8_t>(event.buttons & ~m_Pending->buttons), event.position}};
        m_Pending.reset();
        m_MiddleEmulated = true;
    }
    if (m_MiddleEmulated) {
        // The middle button stays down until both buttons are up.
        m_MiddleEmulated = held != 0;
        if (m_MiddleEmulated) event.buttons = (event.buttons & ~kOuter) | kMiddle;
    } else if ((held & ~before) && held != kOuter) {
        m_Pending = event;
        m_Deadline = now + kTimeout;
        return {};
    }
    return {event};
}

std::optional<PointerEvent> ButtonEmulation::TakeExpired(Clock::time_point now) {
    return now >= Deadline() ? std::exchange(m_Pending, {}) : std::nullopt;
}

}  // namespace ilumerio::sharing
