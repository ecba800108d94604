#pragma once

#include <QRect>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ilumerio {

class ToastWindow;

/// The places for toasts: columns that start in the corner of the work area next to the taskbar.
struct ToastGrid {
    QRect screen;
    QRect workArea;

    /// The side of the screen that has lost the most room; the bottom when none has.
    Qt::Edge TaskbarEdge() const;

    /// Empty beyond the last slot.
    std::optional<QRect> Slot(int index) const;
};

/// The toasts on the screen. UI thread only.
class Toasts {
public:
    Toasts();
    ~Toasts();

    /// False when a toast with the same text is showing. Without a free slot nothing is shown.
    bool Show(const std::string& text);
    void CloseAll();

private:
    std::map<int, std::unique_ptr<ToastWindow>> m_BySlot;
};

}  // namespace ilumerio
