#include "tests/driver/OpeningWatch.h"

#include <QApplication>
#include <QEvent>
#include <QQuickWidget>
#include <QQuickWindow>

#include "tests/driver/InputLines.h"
#include "tests/driver/ScreenContents.h"

namespace ilumerio {

OpeningWatch::OpeningWatch(std::string window, std::chrono::steady_clock::time_point start)
    : m_Window(std::move(window)), m_Start(start) {
    QApplication::instance()->installEventFilter(this);
    // The click may have been read before this line, while the UI thread was held: its window is shown already.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* screen = qobject_cast<QQuickWidget*>(widget);
        if (screen && screen->isVisible() && screen->rootObject() && ScreenName(*screen) == m_Window) Follow(*screen);
    }
}

OpeningWatch::~OpeningWatch() {
    QApplication::instance()->removeEventFilter(this);
}

bool OpeningWatch::eventFilter(QObject* object, QEvent* event) {
    if (m_Done || event->type() != QEvent::Show) return false;
    // A screen is shown with its window, new or hidden before; its scene is rendered apart from the window's painting.
    if (auto* screen = qobject_cast<QQuickWidget*>(object)) Follow(*screen);
    return false;
}

void OpeningWatch::Follow(QQuickWidget& screen) {
    m_Frames.push_back(connect(
        screen.quickWindow(), &QQuickWindow::afterRendering, this, [this, &screen] { OnFrame(screen); },
        Qt::DirectConnection));
}

void OpeningWatch::OnFrame(QQuickWidget& screen) {
    if (m_Done || !screen.rootObject() || ScreenName(screen) != m_Window) return;
    m_Done = true;
    const auto elapsed = std::chrono::steady_clock::now() - m_Start;
    PrintLine({"WATCHED", m_Window, std::to_string(std::chrono::nanoseconds(elapsed).count())});
    QApplication::instance()->removeEventFilter(this);
    for (const auto& frames : m_Frames) {
        disconnect(frames);
    }
}

}  // namespace ilumerio
