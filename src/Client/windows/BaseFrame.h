#pragma once

#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "Client/windows/UiInbox.h"
#include "Client/windows/WidgetHandle.h"
#include "Client/windows/WindowContext.h"
#include "Client/windows/WindowKindTable.h"
#include "Client/windows/popups/AsyncFileDialog.h"

class QMenu;

namespace ilumerio {

class AppShareView;
class BaseView;
class SplitterWnd;
class ThumbnailView;
class WebView;

/// A top-level window: the panes, the size rules and the way of closing of its kind, its menu and its file dialogs.
/// UI thread only, except for `Post`.
class BaseFrame : public QWidget {
public:
    /// `onClosed` is called when the user has closed the window and may not destroy it at once.
    BaseFrame(const WindowContext& context, const WindowKind& kind, std::string name, WindowSize size,
              std::function<void()> onClosed);
    ~BaseFrame() override;

    /// Runs `task` on the UI thread, unless the window has been destroyed by then.
    void Post(std::function<void()> task) const { m_Inbox.Post(std::move(task)); }

    // Each does nothing in a window without that pane.
    void DeliverXml(const std::string& xml);
    void Navigate(const std::string& url);
    void ShowThumbnails(const std::string& fileList);

    WindowHandle ScreenHandle() const;
    WindowHandle SharePaneHandle() const;

    void Raise();

    /// Shows a hidden window without taking the keyboard, and asks for attention unless the window has it.
    void Present();
    void FlashTaskbar();

    /// Replaces an open menu. The pick goes to the screen as "CONTEXTMENUACTION".
    void StartContextMenu(int x, int y, const std::string& menuXml);
    void EndContextMenu();

    void StartFileDialog(const std::string& command, const std::string& xml, const FileDialogOptions& options);

    /// Ends the oldest dialog, without a continuation. False when there is none.
    bool CancelFileDialog();

    /// What the window shows now, when its kind shows one thing at a time, such as a request.
    void SetSubject(std::string subject) { m_Subject = std::move(subject); }
    const std::string& Subject() const { return m_Subject; }

private:
    void CreatePanes();
    void PlaceWindow(WindowSize size);
    void LimitToShareSize(QSize shared);
    void TellComponentOfClose();
    bool MayClose();

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent*) override { m_Content->setGeometry(rect()); }

    const WindowContext& m_Context;
    const WindowKind& m_Kind;
    const std::string m_Name;
    const std::function<void()> m_OnClosed;
    const GuardedInbox m_Inbox{m_Context.inbox};
    std::string m_Subject;

    // Children come after their parents, so that they are destroyed first.
    std::unique_ptr<SplitterWnd> m_Splitter;
    std::unique_ptr<AppShareView> m_Share;
    std::unique_ptr<ThumbnailView> m_Thumbnails;
    std::unique_ptr<WebView> m_Page;
    std::unique_ptr<BaseView> m_View;
    QWidget* m_Content = nullptr;  ///< The one of those that fills the window.

    std::unique_ptr<QMenu> m_Menu;
    std::list<std::shared_ptr<AsyncFileDialog>> m_Dialogs;
};

}  // namespace ilumerio
