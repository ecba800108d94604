#include "sharing/viewer/ViewerPictureBuffer.h"

namespace ilumerio::sharing {
namespace {

constexpr uint32_t kBlankColour = 0xFFCCCCCC;
constexpr int64_t kMaxPixels = 1 << 26;

}  // namespace

bool ViewerPictureBuffer::Resize(int width, int height) {
    const int64_t pixels = int64_t{width} * height;
    if (pixels == 0 || pixels > kMaxPixels || std::max(width, height) > INT16_MAX) return false;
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
