#pragma once

#include <QObject>
#include <chrono>
#include <string>
#include <vector>

class QQuickWidget;

namespace ilumerio {

/// Times a window's opening: from `start`, the monotonic clock's reading as the click was about to be sent, to the
/// first frame that the window's screen renders with its root object. So the click's wait for the UI thread is
/// counted, as the user feels it. Prints "WATCHED<TAB>window<TAB>nanoseconds" once, then watches no more. Until then it
/// sees every event of the process, so it is made just before the click. For the UI thread.
class OpeningWatch : public QObject {
public:
    OpeningWatch(std::string window, std::chrono::steady_clock::time_point start);
    ~OpeningWatch() override;

private:
    bool eventFilter(QObject* object, QEvent* event) override;
    void Follow(QQuickWidget& screen);
    void OnFrame(QQuickWidget& screen);

    const std::string m_Window;
    const std::chrono::steady_clock::time_point m_Start;
    std::vector<QMetaObject::Connection> m_Frames;
    bool m_Done = false;
};

}  // namespace ilumerio
