#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Client/windows/UiInbox.h"
#include "Client/windows/WidgetHandle.h"
#include "Client/windows/WindowContext.h"

namespace ilumerio {

class Screen;
class WebView;

/// Hosts one screen: passes its commands on, and holds its events back until it has said that it is ready.
class BaseView : public QWidget {
public:
    /// `sharePane` is the handle of the window's share view, if it has one.
    BaseView(const WindowContext& context, std::string windowName, WindowHandle sharePane);
    ~BaseView() override;

    void LoadScreen(std::string_view file);

    /// An event; or "ADROTATOR|" and the URL of a page for the strip below the screen, which no URL removes.
    void DeliverXml(const std::string& text);

    /// Told when the screen opens or closes a modal dialog, which dims it.
    void OnDimmed(std::function<void(bool dimmed)> listener) { m_OnDimmed = std::move(listener); }

    /// The parent for video surfaces, whose coordinates are the screen's.
    WindowHandle Handle() const { return m_Handle.Get(); }

private:
    void OnCommand(const std::string& name, const std::string& xml);
    void OnReady(const std::string& command, const std::string& xml);
    void MoveVideo(const std::string& xml);
    void SendToScreen(const std::string& xml);
    void ShowStrip(const std::string& url);
    void LayOut();

    void resizeEvent(QResizeEvent*) override { LayOut(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    const WindowContext& m_Context;
    const std::string m_WindowName;
    const WindowHandle m_SharePane;
    const WidgetHandle m_Handle{*this};
    const GuardedInbox m_Inbox{m_Context.inbox};
    bool m_Ready = false;
    std::vector<std::string> m_Pending;
    std::unique_ptr<WebView> m_Strip;
    std::unique_ptr<Screen> m_Screen;
    std::function<void(bool)> m_OnDimmed;
};

}  // namespace ilumerio
