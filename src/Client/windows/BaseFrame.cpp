#include "Client/windows/BaseFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>

#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "Client/windows/BaseView.h"
#include "Client/windows/Frontend.h"
#include "Client/windows/WindowListener.h"
#include "Client/windows/panes/AppShareView.h"
#include "Client/windows/panes/SplitterWnd.h"
#include "Client/windows/panes/ThumbnailView.h"
#include "Client/windows/panes/WebView.h"
#include "Client/windows/popups/ContextMenu.h"

namespace ilumerio {
namespace {

constexpr int kTitleBarAllowance = 30;
constexpr int kEdgeMargin = 25;

/// The command that stops what a window of this kind shows.
constexpr std::pair<std::string_view, std::string_view> kClosingCommands[] = {
    {"VIEWVIDEO", "CLOSEVIDEOWINDOW"},  {"IPTV", "STOPIPTV"},
    {"IRADIO", "STOPINTERNETRADIO"},    {"VSTREAM.", "STOPVIDEOSTREAMING"},
    {"ASTREAM.", "STOPAUDIOSTREAMING"}, {"ALBUM.", "STOPALBUMSHARING"},
    {"PREFS", "CLOSEPREFERENCES"},
};

/// The kinds that Escape closes, as their close button does, when their screen has no use for the key. A call's
/// window then still stays while a call goes on.
constexpr std::string_view kClosedByEscape[] = {"PREFS", "CALL"};

}  // namespace

BaseFrame::BaseFrame(const WindowContext& context, const WindowKind& kind, std::string name, WindowSize size,
                     std::function<void()> onClosed)
    : m_Context(context), m_Kind(kind), m_Name(std::move(name)), m_OnClosed(std::move(onClosed)) {
    setObjectName(QString::fromStdString(m_Name));
    setWindowRole(QString::fromUtf8(kind.screen.data(), std::ssize(kind.screen)));
    CreatePanes();
    PlaceWindow(size);
    if (m_View) m_View->LoadScreen(kind.screen);
}

BaseFrame::~BaseFrame() = default;

void BaseFrame::CreatePanes() {
    QWidget* secondPane = nullptr;
    switch (m_Kind.panes) {
    case PaneLayout::WebPage:
        m_Page = std::make_unique<WebView>(m_Context.web);
        m_Content = m_Page.get();
        m_Content->setParent(this);
        return;
    case PaneLayout::ScreenAndShare:
        m_Share = std::make_unique<AppShareView>(std::bind_front(&BaseFrame::LimitToShareSize, this));
        secondPane = m_Share.get();
        break;
    case PaneLayout::ScreenAndThumbnails:
        m_Thumbnails = std::make_unique<ThumbnailView>(m_Context.inbox);
        secondPane = m_Thumbnails.get();
        break;
    case PaneLayout::Screen:
        break;
    }
    m_View = std::make_unique<BaseView>(m_Context, m_Name, SharePaneHandle());
    m_Content = m_View.get();
    if (secondPane) {
        m_Splitter = std::make_unique<SplitterWnd>(*m_View, *secondPane, m_Kind.splitPosition);
        m_View->OnDimmed([this](bool dimmed) { m_Splitter->DimLower(dimmed); });
        m_Content = m_Splitter.get();
    }
    m_Content->setParent(this);
}

void BaseFrame::PlaceWindow(WindowSize wanted) {
    const QRect desktop = screen()->geometry();
    const int tallest = desktop.height() - kTitleBarAllowance;
    QRect place(0, 0, wanted.width, std::min(wanted.height, tallest));
    const bool atEdge = m_Kind.position == PositionRule::RightEdge;
    if (atEdge && place.width() > desktop.width()) place.setWidth(desktop.width() - kEdgeMargin);
    place.moveCenter(desktop.center());
    if (atEdge) place.moveRight(desktop.right() - kEdgeMargin);

    if (m_Kind.resize != ResizeRule::Free) setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setMinimumSize(m_Kind.minimum.width, std::min(m_Kind.minimum.height, tallest));
    if (m_Kind.resize == ResizeRule::HeightOnly) setFixedWidth(place.width());
    if (m_Kind.resize == ResizeRule::Fixed) setFixedSize(place.size());
    if (m_Share) setMaximumSize(place.size());
    setGeometry(place);
    m_Content->setGeometry(rect());
}

void BaseFrame::LimitToShareSize(QSize shared) {
    if (!shared.isEmpty()) setMaximumSize((shared + QSize(0, m_View->height())).expandedTo(minimumSize()));
}

void BaseFrame::DeliverXml(const std::string& xml) {
    if (m_View) m_View->DeliverXml(xml);
}

void BaseFrame::Navigate(const std::string& url) {
    if (m_Page) m_Page->Navigate(url);
}

void BaseFrame::ShowThumbnails(const std::string& fileList) {
    if (m_Thumbnails) m_Thumbnails->ShowFiles(fileList);
}

WindowHandle BaseFrame::ScreenHandle() const {
    return m_View ? m_View->Handle() : 0;
}

WindowHandle BaseFrame::SharePaneHandle() const {
    return m_Share ? m_Share->Handle() : 0;
}

void BaseFrame::Raise() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void BaseFrame::Present() {
    if (!isVisible()) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);  // A later `Raise` activates it as asked.
    }
    if (!isActiveWindow()) FlashTaskbar();
}

void BaseFrame::FlashTaskbar() {
    QApplication::alert(this);
}

void BaseFrame::StartContextMenu(int x, int y, const std::string& menuXml) {
    m_Menu = CreateContextMenu(*this, ParseMenu(menuXml), [this](const std::string& data) {
        DeliverXml(UiEvent("CONTEXTMENUACTION").Add("action", data).Xml());
    });
    if (!m_Menu->isEmpty()) m_Menu->popup(mapToGlobal(QPoint(x, y)));
}

void BaseFrame::EndContextMenu() {
    m_Menu.reset();
}

void BaseFrame::StartFileDialog(const std::string& command, const std::string& xml, const FileDialogOptions& options) {
    const auto self = std::make_shared<std::weak_ptr<AsyncFileDialog>>();
    const auto finish = [this, self, command, xml](const std::string& chosen) {
        const bool wasOpen = m_Dialogs.remove(self->lock()) != 0;
        if (wasOpen && !chosen.empty()) m_Context.listener.PostCommand(command + "_X", WithDialogResult(xml, chosen));
    };
    *self = m_Dialogs.emplace_back(m_Context.frontend.CreateFileDialog(
        *this, options, [this, finish](const std::string& chosen) { Post(std::bind_front(finish, chosen)); }));
}

bool BaseFrame::CancelFileDialog() {
    if (m_Dialogs.empty()) return false;
    m_Dialogs.pop_front();
    return true;
}

void BaseFrame::TellComponentOfClose() {
    for (const auto& [key, name] : kClosingCommands) {
        if (key != m_Kind.key) continue;
        UiCommand command(name);
        if (key.ends_with('.')) command.Add("callid", m_Name.substr(key.size()));
        m_Context.listener.Queue(command);
    }
}

bool BaseFrame::MayClose() {
    switch (m_Kind.guard) {
    case CloseGuard::Unguarded:
        return true;
    case CloseGuard::StopVoiceMessages:
        m_Context.listener.StopAllVoiceMessages();
        return true;
    case CloseGuard::EndAppShare:
        m_Context.listener.PostCommand("CLOSEAPPSHARE." + std::to_string(SharePaneHandle()),
                                       UiCommand("CLOSEAPPSHARE").Xml());
        return true;
    default:
        return !m_Context.listener.IsSessionActive(m_Kind.guard);
    }
}

void BaseFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    TellComponentOfClose();
    if (m_Name == "MAIN") {
        // Without a tray there would be no way back to a hidden main window but starting the program again.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            hide();
        } else {
            showMinimized();
        }
    } else if (MayClose()) {
        m_OnClosed();
    }
}

void BaseFrame::keyPressEvent(QKeyEvent* event) {
    const bool closes = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
                        std::ranges::find(kClosedByEscape, m_Kind.key) != std::end(kClosedByEscape);
    if (closes) {
        close();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void BaseFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && m_Share) m_Share->NotifyActive(isMinimized());
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_Name.starts_with("IM.")) DeliverXml(UiEvent("SETFOCUS").Xml());
        if (m_Name == "CALL") m_View->setFocus();
    }
    QWidget::changeEvent(event);
}

}  // namespace ilumerio
