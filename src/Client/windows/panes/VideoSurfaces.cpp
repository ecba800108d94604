/*
 * Puts video pictures on widgets that only the UI thread touches, while the surface's own methods
 * just post to the inbox. A surface and its posted tasks share one `SurfaceState`, so a task that
 * runs after the surface is gone still finds valid state. Changes of place and visibility each
 * travel as a task of their own; pictures share one pending task. The zoom goes the other way,
 * written by the widget and read through an atomic.
 */
#include "Client/windows/panes/VideoSurfaces.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "Client/windows/UiInbox.h"
#include "Client/windows/WidgetHandle.h"
#include "Client/windows/panes/VideoStage.h"

namespace ilumerio {
namespace {

using Picture = std::shared_ptr<const graph::ScreenPicture>;

// Draws the latest picture, fitted into its area with black around it. It follows its stage:
// either a new rectangle or a move of the stage leads to `Place`.
class VideoWidget : public QWidget {
public:
    VideoWidget(QWidget& parent, std::shared_ptr<std::atomic<double>> zoom)
        : QWidget(&parent), m_Stage(VideoStage::Of(parent)), m_Zoom(std::move(zoom)) {
        // Qt need not clear the background first, because `paintEvent` fills the whole area. That
        // fill must stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&m_Stage, &VideoStage::Moved, this, &VideoWidget::Place);
    }

    /// In the screen's designed coordinates, which its stage may have moved.
    void SetRect(const QRect& rect) {
        m_Rect = rect;
        Place();
    }

    void SetPicture(Picture picture) {
        m_Picture = std::move(picture);
        update();
    }

private:
    void Place() {
        setGeometry(m_Stage.Place(m_Rect));
        // A designed width of 320 shown at 640 gives a zoom of 2. An empty rectangle would divide
        // by zero, so the last zoom stays.
        if (!m_Rect.isEmpty()) *m_Zoom = double(width()) / m_Rect.width();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_Picture || m_Picture->size.IsEmpty()) return;
        const graph::Rect place = graph::FitInside(m_Picture->size, {0, 0, width(), height()});
        const graph::Size size = place.GetSize();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The `QImage` only wraps the pixels, which `m_Picture` keeps alive during the drawing.
        painter.drawImage(QRect(place.left, place.top, size.width, size.height),
                          QImage(reinterpret_cast<const uchar*>(m_Picture->pixels.data()), m_Picture->size.width,
                                 m_Picture->size.height, QImage::Format_RGB32));
    }

    VideoStage& m_Stage;                                ///< Its parent's, which outlives it.
    const std::shared_ptr<std::atomic<double>> m_Zoom;  ///< Read by the streaming threads.
    QRect m_Rect;
    Picture m_Picture;
};

/// What the streaming threads and the UI thread share. Pictures never queue up: a slow UI thread draws the newest.
struct SurfaceState {
    // Guards `picture` and `picturePosted`.
    std::mutex mutex;
    Picture picture;
    bool picturePosted = false;

    QPointer<VideoWidget> widget;  ///< UI thread only. Owned by its parent, which may go first.
    std::shared_ptr<std::atomic<double>> zoom = std::make_shared<std::atomic<double>>(1);  ///< Kept by the widget.
};

class VideoSurface : public graph::Surface {
public:
    VideoSurface(UiInbox& inbox, WindowHandle parent) : m_Inbox(inbox) {
        m_Inbox.Post([state = m_State, parent] {
            if (QWidget* host = WidgetHandle::Find(parent)) {
                state->widget = std::make_unique<VideoWidget>(*host, state->zoom).release();
                // Without this, a child made before its parent is first shown would appear along
                // with it, ahead of any `Show`.
                state->widget->hide();
            }
        });
    }

    ~VideoSurface() override {
        // The widget may only be deleted on the UI thread, and the pointer is null if its parent
        // has already deleted it.
        m_Inbox.Post([state = std::move(m_State)] {
            if (state->widget) state->widget->deleteLater();
        });
    }

    void SetRect(const graph::Rect& rect) override {
        WithWidget([rect](VideoWidget& widget) {
            widget.SetRect(QRect(rect.left, rect.top, rect.GetSize().width, rect.GetSize().height));
        });
    }

    void Show(bool visible) override {
        WithWidget([visible](VideoWidget& widget) { widget.setVisible(visible); });
    }

    void Raise() override {
        WithWidget([](VideoWidget& widget) { widget.raise(); });
    }

    double Zoom() const override { return *m_State->zoom; }

    void Present(Picture picture) override {
        const std::lock_guard lock(m_State->mutex);
        m_State->picture = std::move(picture);
        // While a task is pending, the new picture just replaces the waiting one: three calls
        // before the UI thread gets to it make one task, which draws the third.
        if (std::exchange(m_State->picturePosted, true)) return;
        m_Inbox.Post([state = m_State] {
            const std::lock_guard postedLock(state->mutex);
            // Reset under the same lock that takes the picture, so a picture presented afterwards
            // posts a new task and none is left lying.
            state->picturePosted = false;
            if (state->widget) state->widget->SetPicture(std::move(state->picture));
        });
    }

private:
    // The change is dropped when the host was not found or the widget has gone with it.
    void WithWidget(std::function<void(VideoWidget&)> change) {
        m_Inbox.Post([state = m_State, change = std::move(change)] {
            if (state->widget) change(*state->widget);
        });
    }

    UiInbox& m_Inbox;
    std::shared_ptr<SurfaceState> m_State = std::make_shared<SurfaceState>();
};

}  // namespace

std::unique_ptr<graph::Surface> VideoSurfaces::CreateSurface(uint32_t parent, const graph::Rect& rect) {
    // The host can still vanish before the posted task runs, so the constructor's task looks it up
    // again.
    if (!WidgetHandle::Find(parent)) return nullptr;
    auto surface = std::make_unique<VideoSurface>(m_Inbox, parent);
    surface->SetRect(rect);
    return surface;
}

}  // namespace ilumerio
