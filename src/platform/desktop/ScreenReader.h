#pragma once

#include <utility>

#include "platform/desktop/Image.h"
#include "platform/desktop/ScreenRegion.h"
#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Reads the screen's pixels and its cursor, and finds out what has changed.
class ScreenReader {
public:
    struct Changes {
        ScreenRegion pixels;
        bool cursor = false;
        bool windows = false;  ///< A top-level window has come, gone, moved or changed its place in the stack.
        bool size = false;
    };

    /// Null when this screen cannot be captured: under Wayland, with a palette, or without the extensions.
    static std::unique_ptr<ScreenReader> Open(const XConnection& connection);

    explicit ScreenReader(const XConnection& connection);
    ~ScreenReader();

    const Rect& Bounds() const { return m_Bounds; }

    /// Makes the first reading of the whole screen cost no more than the next ones. Any thread may call, also while
    /// another reads.
    void Prepare() const;

    /// Copies `region` to the same place of `target`, which has the screen's size. What cannot be read is black.
    void Read(const ScreenRegion& region, Image& target);

    Point Pointer() const;
    CursorImage ReadCursor() const;

    void OnEvent(const _XEvent& event);
    Changes TakeChanges();

    /// Whether events have told of pixels or windows that may have changed, which `TakeChanges` has yet to give.
    bool HasChanges() const { return m_Damaged || m_Changes.windows || m_Changes.size || !m_Changes.pixels.IsEmpty(); }

    /// Takes only the news of the cursor's shape, which `TakeChanges` then no longer gives.
    bool TakeCursorChange() { return std::exchange(m_Changes.cursor, false); }

private:
    struct SharedMemory;

    /// Fetches `area` in one request, and copies only `parts` of it.
    void Fetch(const Rect& area, const std::vector<Rect>& parts, Image& target);

    const XConnection& m_Connection;
    Rect m_Bounds;
    std::unique_ptr<SharedMemory> m_Memory;
    int m_DamageEvents = 0;
    int m_FixesEvents = 0;
    unsigned long m_Damage = 0;
    unsigned long m_DamagedParts = 0;
    bool m_Damaged = false;
    Changes m_Changes;
};

}  // namespace ilumerio::desktop
