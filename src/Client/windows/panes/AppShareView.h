#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

#include "Client/windows/WidgetHandle.h"
#include "model/ViewerSurface.h"

class QSinglePointEvent;
class QWheelEvent;

namespace ilumerio {

class UiInbox;

/// The pane that shows a shared desktop or application, and passes mouse, keyboard and clipboard to its viewer.
class AppShareView : public QAbstractScrollArea {
public:
    /// `onShareSize` is told the size of the shared picture.
    explicit AppShareView(std::function<void(QSize)> onShareSize);

    /// A `ViewerSurface::Provider`, for any thread. The inbox outlives the surface.
    static std::unique_ptr<ViewerSurface> Attach(UiInbox& inbox, WindowHandle host,
                                                 std::shared_ptr<ViewerControl> viewer);

    WindowHandle Handle() const { return m_Handle.Get(); }
    void NotifyActive(bool minimised);

private:
    class Surface;

    void SetViewer(std::shared_ptr<ViewerControl> viewer);
    void SetShareSize(QSize size);
    void SetClipboard(const QString& text);
    void OnClipboardChanged();
    void UpdateScrollBars();

    /// Scrolls to what is shown of the peer's screen, when nothing of it is in view and it has moved since the last
    /// time.
    void KeepSharedPartInView();
    void ScrollByWheel(const QWheelEvent& wheel);
    void SendPointer(const QSinglePointEvent& event, int wheel);

    /// Where the picture's corner lies in the viewport.
    QPoint Origin() const;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override { UpdateScrollBars(); }

    const WidgetHandle m_Handle{*this};
    const std::function<void(QSize)> m_OnShareSize;
    std::shared_ptr<ViewerControl> m_Viewer;
    QSize m_ShareSize{0, 0};
    QString m_PeersClipboard;  ///< Not to be sent back.
    int m_WheelRemainder = 0;
    QRect m_BroughtIntoView;
};

}  // namespace ilumerio
