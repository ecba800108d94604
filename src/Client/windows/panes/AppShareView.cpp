/*
 * Shows a shared picture in a scroll area and passes the user's input and clipboard on to its
 * viewer. Calls from the viewer arrive through a Surface, which posts them to the UI thread under
 * the view's handle; they run there only while the view still holds that viewer. The view keeps no
 * pixels: painting and searching borrow them through WithPicture. Input goes straight to m_Viewer,
 * with the pointer held back until the view has the focus. Origin ties the view's coordinates to
 * the picture's, for painting, pointing and scrolling alike.
 */
#include "Client/windows/panes/AppShareView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <span>
#include <utility>

#include "Client/windows/Look.h"
#include "Client/windows/UiInbox.h"

namespace ilumerio {
namespace {

constexpr int kLineStep = 2;

/// What a line of the wheel moves the view by. The scroll bars' line would take a hundred notches to cross a screen.
constexpr int kWheelLine = 20;

// Null both when the widget has gone and when the handle names some other kind of widget.
AppShareView* FindView(WindowHandle handle) {
    return dynamic_cast<AppShareView*>(WidgetHandle::Find(handle));
}

// The top byte is masked out, as it carries no colour in the RGB32 format used for painting.
bool IsBlack(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0;
}

// Rows follow each other without padding: in a picture 100 wide, row 2 of an area whose left is 5
// starts at pixel 205.
std::span<const uint32_t> RowOf(const ViewerPicture& picture, const QRect& area, int y) {
    return {picture.pixels + static_cast<ptrdiff_t>(y) * picture.width + area.left(),
            static_cast<size_t>(area.width())};
}

/// The smallest rectangle of `area` that holds every pixel that is not black; empty when there is none.
QRect ShownPartOf(const ViewerPicture& picture, const QRect& area) {
    QRect shown;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::span<const uint32_t> row = RowOf(picture, area, y);
        const auto first = std::ranges::find_if_not(row, IsBlack);
        // Past this point the row has a lit pixel, so the search from the right finds one too.
        if (first == row.end()) continue;
        const auto last = std::ranges::find_if_not(row.rbegin(), row.rend(), IsBlack);
        const int left = area.left() + static_cast<int>(first - row.begin());
        // In a row of 10 whose last lit pixel is at 6, rend() - last is 7, hence the 1 taken off.
        // QRect counts its right edge as inside.
        const int right = area.left() + static_cast<int>(row.rend() - last) - 1;
        // Uniting with the empty rectangle gives the other one, so the first row needs no special
        // case.
        shown |= QRect(QPoint(left, y), QPoint(right, y));
    }
    return shown;
}

// Stops at the first row with a lit pixel, which makes it cheaper than ShownPartOf for a view that
// shows something.
bool ShowsAnything(const ViewerPicture& picture, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (!std::ranges::all_of(RowOf(picture, area, y), IsBlack)) return true;
    }
    return false;
}

uint8_t ViewerButtons(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? ViewerControl::kLeftButton : 0) |
           (buttons & Qt::MiddleButton ? ViewerControl::kMiddleButton : 0) |
           (buttons & Qt::RightButton ? ViewerControl::kRightButton : 0);
}

}  // namespace

// Holds the view's handle rather than a pointer, as the view may go first. The viewer's address
// serves only for comparison and is not followed.
class AppShareView::Surface : public ViewerSurface {
public:
    Surface(UiInbox& inbox, WindowHandle host, const std::shared_ptr<ViewerControl>& viewer)
        : m_Inbox(inbox), m_Host(host), m_Viewer(viewer.get()) {
        // Posted before any other task of this surface, so that the view holds the viewer by the
        // time those run. The task's shared pointer keeps the viewer alive until then.
        m_Inbox.Post([host, viewer] {
            if (AppShareView* view = FindView(host)) view->SetViewer(viewer);
        });
    }

    ~Surface() override {
        // If another viewer has taken the view over in the meantime, WithView drops this and the
        // new one stays.
        WithView([](AppShareView& view) { view.SetViewer(nullptr); });
    }

    void Resized(int width, int height) override {
        WithView([=](AppShareView& view) { view.SetShareSize({width, height}); });
    }

    void Invalidate(int x, int y, int width, int height) override {
        // The area is in the picture's coordinates and is translated when the task runs, so that
        // scrolling in between is allowed for.
        WithView([area = QRect(x, y, width, height)](AppShareView& view) {
            view.viewport()->update(area.translated(view.Origin()));
        });
    }

    void UpdateComplete() override {
        WithView([](AppShareView& view) {
            view.KeepSharedPartInView();
            view.m_Viewer->OnUpdateShown();
        });
    }

    void SetClipboard(const std::string& text) override {
        WithView([text](AppShareView& view) { view.SetClipboard(QString::fromStdString(text)); });
    }

    void Bell() override {
        WithView([](AppShareView&) { QApplication::beep(); });
    }

private:
    /// Unless the view has gone, or shows another viewer by now.
    void WithView(std::function<void(AppShareView&)> task) {
        // Copies the members instead of capturing this, since the surface may be gone when the
        // task runs; the task from the destructor relies on that.
        m_Inbox.Post([host = m_Host, viewer = m_Viewer, task = std::move(task)] {
            AppShareView* view = FindView(host);
            if (view && view->m_Viewer.get() == viewer) task(*view);
        });
    }

    UiInbox& m_Inbox;
    const WindowHandle m_Host;
    const ViewerControl* const m_Viewer;
};

AppShareView::AppShareView(std::function<void(QSize)> onShareSize) : m_OnShareSize(std::move(onShareSize)) {
    setAccessibleName("Shared picture");
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is down.
    viewport()->setMouseTracking(true);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &AppShareView::OnClipboardChanged);
    // The thumb shows how much is visible, while a page moves by a quarter of that.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kLineStep);
        connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
            // Qt emits the signal with the slider's position already moved but the value still
            // old, so a new position replaces the full page. With a page of 400 and a value of
            // 1000, the bar goes to 1100, not 1400.
            const int quarter = bar->pageStep() / 4;
            if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->value() + quarter);
            if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->value() - quarter);
        });
    }
}

std::unique_ptr<ViewerSurface> AppShareView::Attach(UiInbox& inbox, WindowHandle host,
                                                    std::shared_ptr<ViewerControl> viewer) {
    return WidgetHandle::Find(host) ? std::make_unique<Surface>(inbox, host, viewer) : nullptr;
}

void AppShareView::NotifyActive(bool minimised) {
    if (m_Viewer) m_Viewer->SetSuspended(minimised);
}

void AppShareView::SetViewer(std::shared_ptr<ViewerControl> viewer) {
    m_Viewer = std::move(viewer);
    // Lets the first part found in the new viewer's picture be brought into view, even if it lies
    // where the last one did.
    m_BroughtIntoView = {};
    viewport()->update();
}

void AppShareView::SetShareSize(QSize size) {
    m_ShareSize = size;
    // Called before the bars are set, so that they reckon with any new size the callback gives the
    // view.
    m_OnShareSize(size);
    UpdateScrollBars();
    viewport()->update();
}

void AppShareView::SetClipboard(const QString& text) {
    // Stored first, because setting the clipboard leads to OnClipboardChanged, which would
    // otherwise send the peer's text back.
    m_PeersClipboard = text;
    QApplication::clipboard()->setText(text);
}

void AppShareView::OnClipboardChanged() {
    if (!m_Viewer) return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty() || text == m_PeersClipboard) return;
    // After the user has copied something else, the peer's earlier text is news again: copying it
    // now does send it.
    m_PeersClipboard.clear();
    m_Viewer->OnClipboardChanged(text.toStdString());
}

void AppShareView::UpdateScrollBars() {
    // Measured as if there were no scroll bars. Measured with them, a picture that just fits could
    // keep the bars that take its room.
    const bool fits = maximumViewportSize().expandedTo(m_ShareSize) == maximumViewportSize();
    const QSize room = fits ? maximumViewportSize() : viewport()->size();
    // When the picture is smaller than the room the maximum is negative, and Qt then leaves 0 as
    // the only value.
    horizontalScrollBar()->setRange(0, m_ShareSize.width() - room.width());
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, m_ShareSize.height() - room.height());
    verticalScrollBar()->setPageStep(room.height());
}

void AppShareView::KeepSharedPartInView() {
    // What an application share leaves out is black, and its windows may lie anywhere on a screen larger than this.
    QRect shown;
    m_Viewer->WithPicture([&](const ViewerPicture& picture) {
        const QRect whole(0, 0, picture.width, picture.height);
        // The negated origin is the picture's point at the view's top left corner; the
        // intersection cuts off margins beyond the picture.
        const QRect visible = QRect(-Origin(), viewport()->size()) & whole;
        // The whole picture is searched only when the visible part is all black.
        if (!visible.isEmpty() && !ShowsAnything(picture, visible)) shown = ShownPartOf(picture, whole);
    });
    // Once the user has looked away from what was brought into view, it is theirs to come back to.
    if (shown.isEmpty() || std::exchange(m_BroughtIntoView, shown) == shown) return;
    // Centred, or from its top left corner when it is larger than the view.
    const QSize margin = (viewport()->size() - shown.size()).expandedTo({0, 0}) / 2;
    // A part 200 wide at 1000, in a view 800 wide, has a margin of 300, so the bar goes to 700.
    // The bars keep the value within their range.
    horizontalScrollBar()->setValue(shown.left() - margin.width());
    verticalScrollBar()->setValue(shown.top() - margin.height());
}

void AppShareView::ScrollByWheel(const QWheelEvent& wheel) {
    // At 3 lines a notch, an angle of 120 moves the view by 120 * 3 * 20 / 120 = 60 pixels.
    // Devices that report pixels are taken at their word.
    const QPoint moved = wheel.pixelDelta().isNull() ? wheel.angleDelta() * QApplication::wheelScrollLines() *
                                                           kWheelLine / QWheelEvent::DefaultDeltasPerStep
                                                     : wheel.pixelDelta();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

// Where the picture's top left corner lies in the viewport. A picture 600 wide in a view of 1000
// starts at 200; one 1500 wide, scrolled by 300, starts at -300.
QPoint AppShareView::Origin() const {
    const QSize margin = (viewport()->size() - m_ShareSize).expandedTo({0, 0}) / 2;
    return {margin.width() - horizontalScrollBar()->value(), margin.height() - verticalScrollBar()->value()};
}

// Needs a viewer, which viewportEvent has checked.
void AppShareView::SendPointer(const QSinglePointEvent& event, int wheel) {
    // Pointing at a window is no reason to move the peer's pointer; a click gives the focus first.
    if (m_ShareSize.isEmpty() || !hasFocus()) return;
    const QPoint point = event.position().toPoint() - Origin();
    // A notch of the wheel beside the picture is dropped, while other events there are moved to
    // its nearest edge, so that a drag can run past it.
    if (wheel != 0 && !QRect({0, 0}, m_ShareSize).contains(point)) return;
    m_Viewer->OnPointer(std::clamp(point.x(), 0, m_ShareSize.width() - 1),
                        std::clamp(point.y(), 0, m_ShareSize.height() - 1), ViewerButtons(event.buttons()), wheel);
}

bool AppShareView::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_Viewer && type == QEvent::FocusOut) m_Viewer->OnFocusLost();
    if (m_Viewer && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        const bool down = type == QEvent::KeyPress;
        // A held key goes out as repeated presses and one release: the releases that auto-repeat
        // puts in between are left out.
        if (down || !key.isAutoRepeat()) m_Viewer->OnKey(key.nativeVirtualKey(), down);
        // Kept from the base class, which would use Tab to move the focus.
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool AppShareView::viewportEvent(QEvent* event) {
    if (!m_Viewer) return QAbstractScrollArea::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click, so without it the peer would
    // miss that press.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        SendPointer(static_cast<QMouseEvent&>(*event), 0);
        return true;
    case QEvent::Wheel: {
        const auto& wheel = static_cast<QWheelEvent&>(*event);
        // Until the picture has been clicked into, the wheel moves the view over it.
        if (!hasFocus()) {
            ScrollByWheel(wheel);
            return true;
        }
        // A touchpad sends a notch in many small steps.
        const auto [notches, rest] =
            std::div(m_WheelRemainder + wheel.angleDelta().y(), QWheelEvent::DefaultDeltasPerStep);
        // Steps of 50 add up to 50, 100 and 150, which makes one notch and leaves 30. Division
        // rounds towards zero, so turning the other way works alike.
        m_WheelRemainder = rest;
        if (notches != 0) SendPointer(wheel, notches);
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void AppShareView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Covers the margins around a small picture, and the whole view when there is no viewer.
    painter.fillRect(event->rect(), look::kBackground);
    if (!m_Viewer) return;
    m_Viewer->WithPicture([&](const ViewerPicture& picture) {
        // QImage borrows the pixels without copying them, so it is made and drawn inside the
        // callback.
        painter.drawImage(Origin(), QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                                           picture.height, QImage::Format_RGB32));
    });
}

}  // namespace ilumerio
