#pragma once

#include "model/VideoWindowLayout.h"

class QWidget;

namespace ilumerio {

/// Gives a widget, for as long as this object lives, a number by which other threads and XML can name it.
/// No number is used twice, so one that comes back late finds nothing.
class WidgetHandle {
public:
    explicit WidgetHandle(QWidget& widget);
    ~WidgetHandle();
    WidgetHandle(const WidgetHandle&) = delete;
    WidgetHandle& operator=(const WidgetHandle&) = delete;

    WindowHandle Get() const { return m_Handle; }

    /// Null when the widget has gone. Any thread may ask, but only the UI thread may use the widget.
    static QWidget* Find(WindowHandle handle);

private:
    WindowHandle m_Handle;
};

}  // namespace ilumerio
