#pragma once

#include <mutex>

#include "model/ViewerSurface.h"
#include "sharing/protocol/Protocol.h"

namespace ilumerio::sharing {

/// The viewer's picture and its soft cursor, behind a leaf lock. The cursor is in the picture only while it is painted.
class ViewerPictureBuffer {
public:
    /// Starts a blank picture. False for an empty size, or one larger than real screens come.
    bool Resize(int width, int height);
    Rect Bounds() const;

    /// The row must lie inside the picture.
    void SetRow(Point start, std::span<const uint32_t> colours);

    /// These give the cursor's old and new place, which must be painted again.
    std::array<Rect, 2> SetSoftCursor(CursorImage shape);
    std::array<Rect, 2> MoveSoftCursor(Point position);

    void WithPicture(const std::function<void(const ViewerPicture&)>& paint);

private:
    Rect CursorPlace() const { return m_Cursor.PlaceAt(m_Pointer).CutTo(m_Image.Bounds()); }

    mutable std::mutex m_Mutex;
    Image m_Image;
    CursorImage m_Cursor;
    Point m_Pointer;
};

}  // namespace ilumerio::sharing
