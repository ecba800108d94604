#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace ilumerio {

/// Where a window shows the video that the engine placed in the screen's designed coordinates. A screen that grows
/// with its window moves its video place, and every video surface of the window follows it, scaled alike and with its
/// shape kept, so that the own picture stays in the same corner of the peer's. UI thread only.
class VideoStage : public QObject {
    Q_OBJECT

public:
    /// A child of `host`; use `Of`.
    explicit VideoStage(QWidget& host);

    /// The stage of the window `host`, made on first use; it goes with the window.
    static VideoStage& Of(QWidget& host);

    /// The place that the screen was designed to show at `designed` is now at `shown`. An empty `designed` puts
    /// everything back where the engine placed it.
    void Move(const QRect& designed, const QRect& shown);

    /// Where a rectangle of the designed coordinates is shown now.
    QRect Place(const QRect& rect) const;

Q_SIGNALS:
    void Moved();

private:
    QRect m_Designed;
    QRect m_Shown;
};

}  // namespace ilumerio
