/*
 * Draws a frameless notice and moves it through its life with an animation and a timer. The
 * constructor shows a sliver of the window and starts the slide; `OnSlid` then starts the reading
 * time, `OnDisplayTimeOver` runs the same slide backwards, and `OnSlid` hides the window at its
 * end. A click on the close button hides it sooner. Hiding does not destroy the window, so its
 * owner has to look for hidden ones.
 */
#include "Client/windows/popups/ToastWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "Client/windows/Look.h"
#include "Client/windows/ReadingTime.h"

namespace ilumerio {
namespace {

constexpr int kSlideMilliseconds = 250;
constexpr int kAccentHeight = 3;
constexpr QRect kCloseButton(ToastWindow::kSize.width() - 30, 6, 24, 24);

/// The line, one pixel thick, along one side of `place`.
QRect SideOf(QRect place, Qt::Edge edge) {
    if (edge == Qt::TopEdge) place.setBottom(place.top());
    if (edge == Qt::BottomEdge) place.setTop(place.bottom());
    if (edge == Qt::LeftEdge) place.setRight(place.left());
    if (edge == Qt::RightEdge) place.setLeft(place.right());
    return place;
}

}  // namespace

ToastWindow::ToastWindow(const QString& text, const QRect& place, Qt::Edge from)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_Text(text) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setWindowTitle(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Starts as a line: a `place` with top 900 and height 125, coming from the bottom edge, gets
    // top 1024 and height 1. The slide takes its start value from this geometry, so this comes
    // first.
    setGeometry(SideOf(place, from));

    m_Slide.setStartValue(geometry());
    m_Slide.setEndValue(place);
    m_Slide.setDuration(kSlideMilliseconds);
    m_Slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_Slide, &QVariantAnimation::valueChanged, [this](const QVariant& step) { setGeometry(step.toRect()); });
    connect(&m_Slide, &QVariantAnimation::finished, this, &ToastWindow::OnSlid);
    connect(&m_Display, &QTimer::timeout, this, &ToastWindow::OnDisplayTimeOver);
    show();
    m_Slide.start();
}

void ToastWindow::OnSlid() {
    if (m_Slide.direction() == QAbstractAnimation::Forward) {
        m_Display.start(ReadingTime(m_Text));
    } else {
        hide();
    }
}

void ToastWindow::OnDisplayTimeOver() {
    // The timer repeats, so a toast under the pointer stays and is checked again after another
    // full reading time.
    if (geometry().contains(QCursor::pos())) return;
    // Left running, the timer would set off the slide again after the toast has gone.
    m_Display.stop();
    m_Slide.setDirection(QAbstractAnimation::Backward);
    m_Slide.start();
}

void ToastWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints the card at full size even while the slide has the window smaller; the window cuts it
    // off, and the text does not wrap anew at each step.
    const QRect card(QPoint(), kSize);
    painter.fillRect(card, look::kOutline);
    painter.fillRect(card.adjusted(1, 1, -1, -1), look::kSurface);
    painter.fillRect(0, 0, card.width(), kAccentHeight, look::kAccent);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look::kMutedText, 1.5));
    const QRectF cross = QRectF(kCloseButton).adjusted(8, 8, -8, -8);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(look::kText);
    painter.drawText(kTextArea, Qt::AlignCenter, LinesOf(m_Text, bold).join('\n'));
}

QStringList ToastWindow::LinesOf(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    // At least 1, so that a font taller than the area still gets a line. The area is 69 high, so a
    // line spacing of 16 gives 4 lines.
    const qsizetype most = std::max(1, kTextArea.height() / metrics.lineSpacing());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kTextArea.width());
        // The last line that fits is offered all the remaining text, which `elidedText` shortens
        // only when it is too wide.
        if (lines.size() == most - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, kTextArea.width()));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void ToastWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && kCloseButton.contains(event->position().toPoint())) hide();
}

}  // namespace ilumerio
