#include "Client/windows/BaseView.h"

#include <QKeyEvent>
#include <algorithm>

#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "Client/protocol/Secrets.h"
#include "Client/windows/Frontend.h"
#include "Client/windows/WindowListener.h"
#include "Client/windows/panes/VideoStage.h"
#include "Client/windows/panes/WebView.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr int kStripHeight = 70;

constexpr std::string_view kReadyCommands[] = {"FLASHREADY", "XCAP_LOGIN_REQUEST", "SENDDESKTOPSHAREPARAMSNOWSENDER",
                                               "SENDDESKTOPSHAREPARAMSNOWRECVER", "SENDGROUPCHATPARAMSNOW"};

}  // namespace

BaseView::BaseView(const WindowContext& context, std::string windowName, WindowHandle sharePane)
    : m_Context(context), m_WindowName(std::move(windowName)), m_SharePane(sharePane) {}

BaseView::~BaseView() {
    if (m_Screen) m_Screen->Widget().removeEventFilter(this);
}

void BaseView::LoadScreen(std::string_view file) {
    m_Screen = m_Context.frontend.CreateScreen(m_WindowName, file, std::bind_front(&BaseView::OnCommand, this));
    QWidget& widget = m_Screen->Widget();
    widget.setParent(this);
    widget.installEventFilter(this);
    setFocusProxy(&widget);
    LayOut();
    if (const std::string failure = m_Screen->Failure(); !failure.empty()) {
        m_Context.listener.OnScreenFailed(m_WindowName, failure);
    }
}

void BaseView::OnCommand(const std::string& name, const std::string& xml) {
    if (std::ranges::count(kReadyCommands, name) != 0) {
        // Not at once: the screen is in the middle of its own code, and may not even be complete.
        m_Inbox.Post([this, name, xml] { OnReady(name, xml); });
    } else if (name == "SCREENDIMMED") {
        const auto data = CommandData::Parse(name, xml);
        if (data && m_OnDimmed) m_OnDimmed(data->Flag("dimmed"));
    } else if (name == "MOVEVIDEO") {
        MoveVideo(xml);
    } else if (name == "FULLSCREEN") {
        const std::optional<CommandData> data = CommandData::Parse(name, xml);
        QWidget& frame = *window();
        frame.setWindowState(data && data->Flag("on") ? frame.windowState() | Qt::WindowFullScreen
                                                      : frame.windowState() & ~Qt::WindowFullScreen);
    } else if (name == "ACCEPTAPPSHARE" || name == "HANDOFFAPPSHARE") {
        m_Context.listener.PostCommand(name + '.' + std::to_string(m_SharePane), xml);
    } else {
        m_Context.listener.PostCommand(name, xml);
    }
}

void BaseView::OnReady(const std::string& command, const std::string& xml) {
    SendToScreen(UiEvent("WS_URL").Add("url", m_Context.webServiceUrl).Xml());
    m_Ready = true;
    SendToScreen(UiEvent("CHANGESKIN").Add("skin", kSkin).Xml());
    for (const std::string& event : std::exchange(m_Pending, {}))
        SendToScreen(event);

    const bool isChat = m_WindowName.starts_with("IM.");
    if (!isChat) setFocus();
    if (isChat || m_WindowName == "CALL" || m_WindowName == "PREFS") {
        m_Context.listener.Queue(UiCommand("REFRESHALLOWFEATURE"));
    } else if (command == "XCAP_LOGIN_REQUEST") {
        m_Context.listener.PostCommand(command, xml);
    }
}

// The screen has laid its video place out anew, for a window that has grown or shrunk.
void BaseView::MoveVideo(const std::string& xml) {
    const std::optional<CommandData> data = CommandData::Parse("MOVEVIDEO", xml);
    if (!data) return;
    const auto rect = [&](std::string_view prefix) {
        const auto number = [&](std::string_view key) { return data->Number(std::string(prefix) + std::string(key)); };
        return QRect(number("left"), number("top"), number("width"), number("height"));
    };
    VideoStage::Of(*this).Move(rect(""), rect("to"));
}

void BaseView::DeliverXml(const std::string& text) {
    if (text.starts_with("ADROTATOR")) {
        ShowStrip(TextAfter(text, "|"));
    } else if (m_Ready) {
        SendToScreen(text);
    } else {
        m_Pending.push_back(text);
    }
}

void BaseView::SendToScreen(const std::string& xml) {
    if (IsLogging(LogModule::Ui)) Log(LogModule::Ui, "WINDOW[%s]\n%s", m_WindowName, HideSecrets(xml));
    m_Screen->Deliver(xml);
}

void BaseView::ShowStrip(const std::string& url) {
    m_Strip.reset();
    if (!url.empty()) {
        m_Strip = std::make_unique<WebView>(m_Context.web);
        m_Strip->setParent(this);
        m_Strip->Navigate(url);
        m_Strip->show();
    }
    LayOut();
}

void BaseView::LayOut() {
    const int screenHeight = height() - (m_Strip ? kStripHeight : 0);
    if (m_Screen) m_Screen->Widget().setGeometry(0, 0, width(), screenHeight);
    if (m_Strip) m_Strip->setGeometry(0, screenHeight, width(), kStripHeight);
}

bool BaseView::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<QMouseEvent&>(*event);
        if (mouse.button() != Qt::RightButton) return false;
        const QPoint point = mouse.position().toPoint();
        if (event->type() == QEvent::MouseButtonPress) {
            SendToScreen(UiEvent("RIGHTCLICK").Add("X", point.x()).Add("Y", point.y()).Xml());
        }
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_WindowName == "CALL" && static_cast<QKeyEvent&>(*event).key() == Qt::Key_Control) {
            SendToScreen(UiEvent("CONTROLKEY").AddFlag("status", event->type() == QEvent::KeyPress).Xml());
        }
        return false;
    default:
        return false;
    }
}

}  // namespace ilumerio
