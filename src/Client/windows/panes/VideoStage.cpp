/*
 * Maps rectangles from a screen's designed coordinates to where the window shows them now, and
 * signals `Moved` when that mapping changes so that followers ask `Place` again.
 */
#include "Client/windows/panes/VideoStage.h"

#include <QWidget>
#include <algorithm>
#include <memory>

namespace ilumerio {

VideoStage::VideoStage(QWidget& host) : QObject(&host) {}

VideoStage& VideoStage::Of(QWidget& host) {
    if (auto* stage = host.findChild<VideoStage*>(QString(), Qt::FindDirectChildrenOnly)) return *stage;
    return *std::make_unique<VideoStage>(host).release();  // The host owns it.
}

void VideoStage::Move(const QRect& designed, const QRect& shown) {
    if (designed == m_Designed && shown == m_Shown) return;
    m_Designed = designed;
    m_Shown = shown;
    Q_EMIT Moved();
}

// With 67 x 67 designed and 201 x 301 shown, both at (0, 0), the scale is min(3, 4.49) = 3 and the
// origin (0, 50). A rectangle at (10, 10) of 20 x 20 then lands at (30, 80) with 60 x 60.
QRect VideoStage::Place(const QRect& rect) const {
    if (m_Designed.isEmpty() || m_Shown.isEmpty()) return rect;
    const double scale =
        std::min(double(m_Shown.width()) / m_Designed.width(), double(m_Shown.height()) / m_Designed.height());
    // The designed place, scaled, lies in the middle of the one shown.
    const QPointF origin =
        QPointF(m_Shown.center()) + QPointF(0.5, 0.5) - QPointF(m_Designed.width(), m_Designed.height()) * scale / 2;
    const QPointF topLeft = origin + QPointF(rect.topLeft() - m_Designed.topLeft()) * scale;
    return QRectF(topLeft, QSizeF(rect.size()) * scale).toRect();
}

}  // namespace ilumerio
