/*
 * Decides which pixels may be sent and which input is let through, from the list of shared windows
 * and the current window stack. Refresh tracks whether a window is hidden or restored,
 * ReleaseRepainted ends the wait after a restore, and SharedPartOf gives pixels of captured
 * windows only. Until the first Add nothing is restricted.
 */
#include "sharing/server/SharedWindows.h"

#include <utility>

namespace ilumerio::sharing {
namespace {

using desktop::ScreenRegion;
using desktop::WindowStack;

/// Until it has painted itself, a restored window may still show what lay beneath it.
constexpr std::chrono::milliseconds kRepaintTime{500};

}  // namespace

void SharedWindows::Add(desktop::WindowId window) {
    // An old entry goes first, so a window is listed once and starts again as captured.
    Remove(window);
    m_Windows.push_back({.window = window});
    m_ApplicationShare = true;
}

void SharedWindows::Remove(desktop::WindowId window) {
    std::erase_if(m_Windows, [window](const Entry& entry) { return entry.window == window; });
}

void SharedWindows::Refresh(const WindowStack& stack) {
    for (Entry entry : std::exchange(m_Windows, {})) {
        const WindowStack::State state = stack.StateOf(entry.window);
        if (state == WindowStack::State::Gone) continue;
        if (state == WindowStack::State::Hidden) {
            entry.state = State::Minimised;
        } else if (entry.state == State::Minimised) {
            // A window restored at 10.0 s is withheld until 10.5 s. If it is hidden again
            // meanwhile, the next restore starts a full wait.
            entry = {entry.window, State::Repainting, Clock::now() + kRepaintTime};
        }
        m_Windows.push_back(entry);
    }
}

bool SharedWindows::ReleaseRepainted() {
    bool released = false;
    for (Entry& entry : m_Windows) {
        if (entry.state != State::Repainting || Clock::now() < entry.repaintedAt) continue;
        entry.state = State::Captured;
        released = true;
    }
    return released;
}

ScreenRegion SharedWindows::SharedPartOf(const ScreenRegion& wanted, const WindowStack& stack) const {
    if (!m_ApplicationShare) return wanted;
    ScreenRegion visible;
    for (const Entry& entry : m_Windows) {
        if (entry.state == State::Captured) visible.Union(stack.VisibleRegion(entry.window));
    }
    return visible.Intersect(wanted);
}

bool SharedWindows::TakesKeys(const WindowStack& stack) const {
    return !m_ApplicationShare ||
           std::ranges::any_of(m_Windows, [&](const Entry& entry) { return stack.IsActive(entry.window); });
}

bool SharedWindows::TakesPointer(desktop::Point position, const WindowStack& stack) const {
    return !m_ApplicationShare || std::ranges::any_of(m_Windows, [&](const Entry& entry) {
        // Being active is not enough, as another window may lie over this one at that point.
        return stack.IsActive(entry.window) && stack.VisibleRegion(entry.window).Contains(position);
    });
}

}  // namespace ilumerio::sharing
