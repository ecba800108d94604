#pragma once

#include "platform/desktop/WindowStack.h"
#include "platform/system/Clock.h"

namespace ilumerio::sharing {

/// What a session shares: the whole desktop, or from the first `Add` on only windows, even when none is left.
class SharedWindows {
public:
    void Add(desktop::WindowId window);
    void Remove(desktop::WindowId window);
    void Clear() { m_Windows.clear(); }

    bool IsApplicationShare() const { return m_ApplicationShare; }
    bool IsEmpty() const { return m_Windows.empty(); }

    /// Drops the windows that have been destroyed, and notes those that have been minimised or restored.
    void Refresh(const desktop::WindowStack& stack);

    /// True when a restored window has had its time to repaint, and is captured again.
    bool ReleaseRepainted();

    /// The part of `wanted` whose pixels may leave the machine.
    desktop::ScreenRegion SharedPartOf(const desktop::ScreenRegion& wanted, const desktop::WindowStack& stack) const;

    /// Input would reach only what is shared.
    bool TakesKeys(const desktop::WindowStack& stack) const;
    bool TakesPointer(desktop::Point position, const desktop::WindowStack& stack) const;

private:
    enum class State { Captured, Minimised, Repainting };

    struct Entry {
        desktop::WindowId window = 0;
        State state = State::Captured;
        Clock::time_point repaintedAt;
    };

    std::vector<Entry> m_Windows;
    bool m_ApplicationShare = false;
};

}  // namespace ilumerio::sharing
