#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace ilumerio::desktop {

using WindowId = uint32_t;

/// A connection to an X server. One thread at a time may use it and the objects that are built on it.
/// A request about a window that has gone fails quietly.
class XConnection {
public:
    /// An empty name means the user's display. Null when there is none.
    static std::unique_ptr<XConnection> Open(const std::string& displayName);

    explicit XConnection(_XDisplay* display);

    _XDisplay* Get() const { return m_Display.get(); }
    WindowId Root() const;
    int Descriptor() const;
    unsigned long AtomOf(const char* name) const;

    /// A property of 32-bit values; empty when the window lacks it.
    std::vector<uint32_t> Numbers(WindowId window, const char* property) const;

    /// Any request may have read events ahead, which no longer make the descriptor readable.
    bool HasEvents() const;
    void ReadEvents(const std::function<void(_XEvent&)>& handle) const;

    /// Runs `work` while the server attends to nobody else, so that no window moves meanwhile.
    void Exclusively(const std::function<void()>& work) const;

private:
    std::unique_ptr<_XDisplay, int (*)(_XDisplay*)> m_Display;
};

}  // namespace ilumerio::desktop
