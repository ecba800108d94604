#pragma once

#include <QObject>
#include <chrono>
#include <optional>
#include <string>

class QQuickWidget;

namespace ilumerio {

/// Times a window's opening on the UI thread's own clock: from the next click's arrival there to the first frame that
/// the window's screen renders with its root object. Prints "WATCHED<TAB>window<TAB>nanoseconds" once, then watches no
/// more. Between the two it sees every event of the process, so it is made just before the click. For the UI thread.
class OpeningWatch : public QObject {
public:
    explicit OpeningWatch(std::string window);
    ~OpeningWatch() override;

private:
    bool eventFilter(QObject* object, QEvent* event) override;
    void OnFrame(QQuickWidget& screen);

    const std::string m_Window;
    std::optional<std::chrono::steady_clock::time_point> m_Click;
    bool m_Done = false;
};

}  // namespace ilumerio
