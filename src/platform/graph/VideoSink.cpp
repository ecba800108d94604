/*
 * Scales incoming pictures to the size at which they are seen and presents them at their time. The
 * mutex guards the placement and the surface, which other threads may change while pictures
 * arrive. Receive copies what it needs under the lock, then scales and waits without it, so that
 * moving, hiding or stopping need not wait for a picture's time. A surface exists from Start to
 * Stop, if the provider gives one, and is replaced when the owner window changes.
 */
#include "platform/graph/VideoSink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graph/Clock.h"

namespace ilumerio::graph {
namespace {

/// Beyond this the surface stretches the picture itself.
constexpr int kLongestSide = 4096;

Size Zoomed(Size size, double zoom) {
    return {static_cast<int>(std::lround(size.width * zoom)), static_cast<int>(std::lround(size.height * zoom))};
}

}  // namespace

void VideoSink::SetOwner(uint32_t window) {
    const std::lock_guard lock(m_Mutex);
    // The same window again keeps the surface and its picture. Before Start the handle is just
    // stored.
    if (std::exchange(m_Owner, window) != window && m_Started) OpenSurface();
}

void VideoSink::SetRect(const Rect& rect) {
    const std::lock_guard lock(m_Mutex);
    m_Rect = rect;
    if (m_Surface) m_Surface->SetRect(Placement());
}

void VideoSink::Show(bool visible) {
    const std::lock_guard lock(m_Mutex);
    m_Visible = visible;
    // Before the first picture the wish is only remembered; Receive applies it then.
    if (m_Surface && m_HasPicture) m_Surface->Show(visible);
}

void VideoSink::Raise() {
    const std::lock_guard lock(m_Mutex);
    if (m_Surface) m_Surface->Raise();
}

std::optional<Format> VideoSink::Connect(const Format& input) {
    if (input.PictureBytes() == 0) return std::nullopt;
    const std::lock_guard lock(m_Mutex);
    return m_Input = input;
}

bool VideoSink::Start() {
    const std::lock_guard lock(m_Mutex);
    m_Started = true;
    OpenSurface();
    return true;
}

void VideoSink::Stop() {
    const std::lock_guard lock(m_Mutex);
    m_Started = false;
    m_Surface.reset();
}

void VideoSink::Receive(const Sample& sample) {
    std::unique_lock lock(m_Mutex);
    const bool drawn = m_Surface != nullptr;
    const Format input = m_Input;
    // Only the part of the rectangle, as large as it is shown, that keeps the picture's shape: the surface puts it in
    // the middle.
    const Size shown = Zoomed(Placement().GetSize(), drawn ? m_Surface->Zoom() : 1);
    const Size area = FitInside(input.size, {0, 0, shown.width, shown.height}).GetSize();
    lock.unlock();

    auto picture = std::make_shared<ScreenPicture>();
    bool scaled = false;
    // Without a surface the scaling is skipped, but the sample still goes through the wait below.
    if (drawn) {
        picture->size = {std::min(area.width, kLongestSide), std::min(area.height, kLongestSide)};
        const Format screen{Subtype::Xrgb32, picture->size};
        picture->pixels.resize(screen.PictureBytes() / sizeof(uint32_t));
        scaled = m_Scaler.Scale(input, sample.Data(), screen,
                                {reinterpret_cast<uint8_t*>(picture->pixels.data()), screen.PictureBytes()});
    }
    // Also unseen pictures wait for their time, or the source would race through its stream.
    if (const Clock* clock = GetClock(); clock && !clock->WaitUntil(sample.time)) return;

    lock.lock();
    // The surface may have gone or been replaced during the wait, so the earlier look at it no
    // longer counts.
    if (!scaled || !m_Surface) return;
    m_Surface->Present(std::move(picture));
    // Shown after the first Present, so that an empty surface does not appear.
    if (!std::exchange(m_HasPicture, true)) m_Surface->Show(m_Visible);
}

Rect VideoSink::Placement() const {
    if (!m_Rect.GetSize().IsEmpty()) return m_Rect;
    // A 320x240 input with an empty rectangle at 10, 20 is placed from 10, 20 to 330, 260.
    return {m_Rect.left, m_Rect.top, m_Rect.left + m_Input.size.width, m_Rect.top + m_Input.size.height};
}

// Called with m_Mutex held. A new surface starts hidden, so clearing m_HasPicture makes the next
// picture show it.
void VideoSink::OpenSurface() {
    m_Surface = CreateSurface(m_Owner, Placement());
    m_HasPicture = false;
}

}  // namespace ilumerio::graph
