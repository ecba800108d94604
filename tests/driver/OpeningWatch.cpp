#include "tests/driver/OpeningWatch.h"

#include <QApplication>
#include <QEvent>
#include <QQuickWidget>
#include <QQuickWindow>

#include "tests/driver/InputLines.h"
#include "tests/driver/ScreenContents.h"

namespace ilumerio {

OpeningWatch::OpeningWatch(std::string window) : m_Window(std::move(window)) {
    QApplication::instance()->installEventFilter(this);
}

OpeningWatch::~OpeningWatch() {
    QApplication::instance()->removeEventFilter(this);
}

bool OpeningWatch::eventFilter(QObject* object, QEvent* event) {
    if (m_Done) return false;
    if (event->type() == QEvent::MouseButtonRelease && !m_Click) m_Click = std::chrono::steady_clock::now();
    if (event->type() != QEvent::Show || !m_Click) return false;
    // A screen is shown with its window, new or hidden before; its scene is rendered apart from the window's painting.
    if (auto* screen = qobject_cast<QQuickWidget*>(object)) {
        connect(
            screen->quickWindow(), &QQuickWindow::afterRendering, this, [this, screen] { OnFrame(*screen); },
            Qt::DirectConnection);
    }
    return false;
}

void OpeningWatch::OnFrame(QQuickWidget& screen) {
    if (m_Done || !screen.rootObject() || ScreenName(screen) != m_Window) return;
    m_Done = true;
    const auto elapsed = std::chrono::steady_clock::now() - *m_Click;
    PrintLine({"WATCHED", m_Window, std::to_string(std::chrono::nanoseconds(elapsed).count())});
    QApplication::instance()->removeEventFilter(this);
}

}  // namespace ilumerio
