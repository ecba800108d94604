#pragma once

#include "platform/system/Clock.h"
#include "sharing/protocol/ViewerMessages.h"

namespace ilumerio::sharing {

/// Makes a middle button of the left and the right one pressed together, for which it holds each press back briefly.
class ButtonEmulation {
public:
    static constexpr std::chrono::milliseconds kTimeout{100};

    /// The events to send now.
    std::vector<PointerEvent> OnPointer(PointerEvent event, Clock::time_point now);

    /// The press that has waited in vain for the other button.
    std::optional<PointerEvent> TakeExpired(Clock::time_point now);
    Clock::time_point Deadline() const { return m_Pending ? m_Deadline : Clock::time_point::max(); }

private:
    uint8_t m_Held = 0;
    bool m_MiddleEmulated = false;
    std::optional<PointerEvent> m_Pending;
    Clock::time_point m_Deadline;
};

}  // namespace ilumerio::sharing
