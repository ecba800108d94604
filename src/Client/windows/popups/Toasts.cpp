/*
 * Places toasts on the primary screen, one at a time for each text. `Show` drops the hidden
 * toasts, takes the lowest free index and asks a `ToastGrid`, built from the screen as it is now,
 * for the place. Toasts hide themselves, so a slot comes free only at the next `Show` or
 * `CloseAll`.
 */
#include "Client/windows/popups/Toasts.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "Client/windows/popups/ToastWindow.h"

namespace ilumerio {

Qt::Edge ToastGrid::TaskbarEdge() const {
    using Loss = std::pair<int, Qt::Edge>;
    const Loss losses[] = {{screen.bottom() - workArea.bottom(), Qt::BottomEdge},
                           {workArea.top() - screen.top(), Qt::TopEdge},
                           {workArea.left() - screen.left(), Qt::LeftEdge},
                           {screen.right() - workArea.right(), Qt::RightEdge}};
    // `max_element` keeps the first of equal losses, so the bottom has to stay first in the list.
    return std::ranges::max_element(losses, {}, &Loss::first)->second;
}

std::optional<QRect> ToastGrid::Slot(int index) const {
    constexpr QSize kCell = ToastWindow::kSize;
    const int rows = screen.height() / kCell.height();
    if (index >= rows * (screen.width() / kCell.width())) return std::nullopt;

    // On a 1920 by 1080 screen with a taskbar 40 high at the bottom there are 8 rows and 10
    // columns. Index 9 is then the second place up in the second column: left 1570, top 790.
    const int across = index / rows * kCell.width();
    const int along = index % rows * kCell.height();
    const Qt::Edge edge = TaskbarEdge();
    const int left = edge == Qt::LeftEdge ? workArea.left() + across : workArea.right() + 1 - kCell.width() - across;
    const int top = edge == Qt::TopEdge ? workArea.top() + along : workArea.bottom() + 1 - kCell.height() - along;
    return QRect(QPoint(left, top), kCell);
}

Toasts::Toasts() = default;
Toasts::~Toasts() = default;

bool Toasts::Show(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    std::erase_if(m_BySlot, [](const auto& slot) { return slot.second->isHidden(); });
    if (std::ranges::any_of(m_BySlot, [&](const auto& slot) { return slot.second->Text() == shown; })) return false;

    int index = 0;
    while (m_BySlot.contains(index))
        ++index;
    const QScreen& screen = *QGuiApplication::primaryScreen();
    const ToastGrid grid{screen.geometry(), screen.availableGeometry()};
    if (const auto place = grid.Slot(index)) {
        m_BySlot[index] = std::make_unique<ToastWindow>(shown, *place, grid.TaskbarEdge());
    }
    return true;
}

void Toasts::CloseAll() {
    m_BySlot.clear();
}

}  // namespace ilumerio
