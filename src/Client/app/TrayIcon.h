#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

namespace ilumerio {

class CommandQueue;
class WindowManager;

/// The icon in the desktop's tray, where there is one, and its menu.
class TrayIcon {
public:
    TrayIcon(WindowManager& windows, CommandQueue& queue);

    /// What "Exit" does. While signed in it is up to the main screen, which must tell the service first.
    void Exit();

private:
    WindowManager& m_Windows;
    CommandQueue& m_Queue;
    QMenu m_Menu;
    QSystemTrayIcon m_Icon;
};

}  // namespace ilumerio
