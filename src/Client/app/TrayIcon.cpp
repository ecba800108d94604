/*
 * Offers the main window, sign-out and exit from the system tray. Sign-out and a signed-in user's
 * exit go to the main window as events, while a signed-out user's exit goes into the command
 * queue.
 */
#include "Client/app/TrayIcon.h"

#include <QApplication>

#include "Client/protocol/CommandQueue.h"
#include "Client/windows/WindowManager.h"
#include "platform/system/Folders.h"

namespace ilumerio {

TrayIcon::TrayIcon(WindowManager& windows, CommandQueue& queue)
    : m_Windows(windows), m_Queue(queue), m_Icon(QApplication::windowIcon()) {
    const auto open = [this] { m_Windows.NotifyWindow(Attention::Raise, "MAIN"); };
    m_Menu.addAction("Open Application", open);
    m_Menu.addSeparator();
    QAction* signOut =
        m_Menu.addAction("Sign Out", [this] { m_Windows.SendToWindow("MAIN", UiEvent("TRAYSIGNOUT").Xml()); });
    QAction* exit = m_Menu.addAction("Exit", [this] { Exit(); });
    // The login state changes while the icon lives, so the entries are set anew each time the menu
    // opens.
    QObject::connect(&m_Menu, &QMenu::aboutToShow, [this, signOut, exit] {
        signOut->setVisible(m_Windows.GetLoginState() == LoginState::SignedIn);
        exit->setEnabled(m_Windows.GetLoginState() != LoginState::Busy);
    });
    QObject::connect(&m_Icon, &QSystemTrayIcon::activated, [open](QSystemTrayIcon::ActivationReason reason) {
        // Many trays never report a double click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) open();
    });
    m_Icon.setToolTip(kApplicationName);
    m_Icon.setContextMenu(&m_Menu);
    m_Icon.show();
}

// A signed-in user's exit is left to the main screen, while a signed-out one queues the command
// directly. In the Busy state nothing happens.
void TrayIcon::Exit() {
    if (m_Windows.GetLoginState() == LoginState::SignedOut) {
        m_Queue.Queue(UiCommand("EXIT"));
    } else if (m_Windows.GetLoginState() == LoginState::SignedIn) {
        m_Windows.SendToWindow("MAIN", UiEvent("TRAYEXIT2").Xml());
    }
}

}  // namespace ilumerio
