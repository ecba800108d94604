#include "sharing/viewer/ViewerPictureBuffer.h"

namespace ilumerio::sharing {
namespace {

constexpr uint32_t kBlankColour = 0xFFCCCCCC;
// The largest screens, and desktops of several: an 8K screen, or four 4K screens in a row. A peer can ask for a new
// picture of any size at any time, so it must not ask for much more.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{7680} * 4320;

}  // namespace

bool ViewerPictureBuffer::Resize(int width, int height) {
    const bool fits = width > 0 && height > 0 && std::max(width, height) <= kMaxSide;
    if (!fits || int64_t{width} * height > kMaxPixels) return false;
    const std::lock_guard lock(m_Mutex);
    m_Image = Image(width, height, kBlankColour);
    return true;
}

Rect ViewerPictureBuffer::Bounds() const {
    const std::lock_guard lock(m_Mutex);
    return m_Image.Bounds();
}

void ViewerPictureBuffer::SetRow(Point start, std::span<const uint32_t> colours) {
    const std::lock_guard lock(m_Mutex);
    std::ranges::copy(colours, m_Image.At(start.x, start.y));
}

std::array<Rect, 2> ViewerPictureBuffer::SetSoftCursor(CursorImage shape) {
    const std::lock_guard lock(m_Mutex);
    const Rect before = CursorPlace();
    m_Cursor = std::move(shape);
    return {before, CursorPlace()};
}

std::array<Rect, 2> ViewerPictureBuffer::MoveSoftCursor(Point position) {
    const std::lock_guard lock(m_Mutex);
    const Rect before = CursorPlace();
    m_Pointer = {std::min(position.x, m_Image.width - 1), std::min(position.y, m_Image.height - 1)};
    return {before, CursorPlace()};
}

void ViewerPictureBuffer::WithPicture(const std::function<void(const ViewerPicture&)>& paint) {
    const std::lock_guard lock(m_Mutex);
    if (m_Image.pixels.empty()) return;
    const Rect place = CursorPlace();
    Image background(place.Width(), place.Height());
    for (int y = 0; y < background.height; ++y)
        std::copy_n(m_Image.At(place.left, place.top + y), background.width, background.At(0, y));

    m_Cursor.Draw(m_Image, m_Pointer, place);
    paint({m_Image.width, m_Image.height, m_Image.pixels.data()});

    for (int y = 0; y < background.height; ++y)
        std::copy_n(background.At(0, y), background.width, m_Image.At(place.left, place.top + y));
}

}  // namespace ilumerio::sharing
