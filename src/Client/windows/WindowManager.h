#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Client/windows/DisplayNames.h"
#include "Client/windows/UiInbox.h"
#include "Client/windows/WindowContext.h"
#include "Client/windows/WindowKindTable.h"
#include "Client/windows/popups/AsyncFileDialog.h"
#include "model/VideoWindowLayout.h"

namespace ilumerio {

class AutoAway;
class BaseFrame;
class Toasts;

enum class LoginState { SignedOut = 0, SignedIn = 1, Busy = 2 };

enum class Delivery {
    Exact,
    Prefix,  ///< To every window whose name starts so.
    Web,     ///< The text is the URL for a window that shows a web page.
};

/// Who a window opens for: the user, who asked for it, or someone else, whose window must not take the keyboard
/// from what the user is doing.
enum class Opening { ForUser, ForPeer };

enum class Attention {
    Raise,
    Flash,  ///< Unless it is the active window and the only chat.
};

/// The client's own announcements (a contact online, a new message) sound the notice tone, when the user wants
/// it; the word that a session has ended comes silently.
enum class ToastTone { Notice, Silent };

/// Replaces the title of the window's kind, and its size too when one is given.
struct FramePlacement {
    WindowSize size;
    std::string title;
};

/// Knows the open windows by name. Whatever is asked of a window that is not open does nothing.
/// Any thread may call `SendToWindow`, `IsOpen` and what concerns display names; the rest is for the UI thread.
class WindowManager : public DisplayNames {
public:
    /// The address of the thumbnail pane of "MYALBUMS", which takes a `JoinFileList`.
    static constexpr char kThumbnailPane[] = "MYALBUMS.2";

    explicit WindowManager(WindowContext context);
    ~WindowManager();

    /// Raises or hides a window that is open already. Opens nothing while signing out.
    void OpenWindow(const std::string& name, bool show = true, const std::optional<FramePlacement>& placement = {});

    /// `OpenWindow`, or, for a peer, shows it without activating it and asks for attention. A further chat window
    /// opens minimised for a peer too.
    void OpenWindow(const std::string& name, Opening opening);

    /// No close guard is asked. An empty name closes all but "MAIN", and every file dialog.
    void CloseWindow(const std::string& name);
    void HideWindow(const std::string& name);
    void NotifyWindow(Attention attention, const std::string& name);

    /// Puts the contact's name in front of the window's title, as for the windows that each are about one contact.
    /// Without a contact, the title is that of the window's kind again.
    void SetContactOf(const std::string& name, const std::string& sipId);

    BaseFrame* FindWindowByName(const std::string& name) const;
    bool IsOpen(const std::string& name) const { return FindWindowByName(name) != nullptr; }

    /// For a window that shows one thing at a time, and another in its place: what it shows now, such as the call id
    /// of a request. It goes with the window.
    void SetSubject(const std::string& name, std::string subject);
    bool IsAbout(const std::string& name, const std::string& subject) const;

    /// Queues the text for the windows that are open now; an empty name means all of them.
    void SendToWindow(const std::string& name, const std::string& xml, Delivery delivery = Delivery::Exact);

    /// The parent for video in that window; 0 when it is not open.
    WindowHandle GetScreenHandle(const std::string& name) const;

    /// Where the viewer of a shared desktop or application goes; 0 when the window has no such pane.
    WindowHandle GetSharePaneHandle(const std::string& name) const;

    /// The choice comes back as the command `command` + "_X", with the data of `xml` and a `DialogResult`.
    void StartFileDialog(const std::string& command, const std::string& xml, const std::string& windowName,
                         const FileDialogOptions& options);
    void CancelFileDialog(const std::string& windowName);

    // Menus belong to "MAIN", and the point is in its coordinates.
    void ShowContextMenu(int x, int y, const std::string& menuXml);
    void CloseContextMenu();

    /// "<name> is Online." An empty id closes every toast.
    void ShowToast(const std::string& sipId);
    void ShowToastText(const std::string& text, ToastTone tone);

    void SetAutoAwayTimer(bool on);

    const std::string& GetWebServiceUrl() const { return m_Context.webServiceUrl; }
    std::string GetWebServiceToken() const;
    static std::string GetSkin() { return kSkin; }

    LoginState GetLoginState() const { return m_LoginState; }
    void SetLoginState(LoginState state) { m_LoginState = state; }

    /// From the start of a sign-out until the next engine exists.
    bool IsSigningOut() const { return m_SigningOut; }
    void SetSigningOut(bool signingOut) { m_SigningOut = signingOut; }

    /// The session ended because the account signed in elsewhere.
    bool IsMultipleLogin() const { return m_MultipleLogin; }
    void SetMultipleLogin(bool multipleLogin) { m_MultipleLogin = multipleLogin; }

private:
    /// That of its kind; for a window about a contact, after the contact's name.
    std::string TitleOf(const WindowKind& kind, const std::string& name) const;
    std::string TitleAbout(const WindowKind& kind, const std::string& sipId) const;
    std::vector<std::string> OpenNames() const;
    ptrdiff_t CountChatWindows() const;

    const WindowContext m_Context;
    const GuardedInbox m_Inbox{m_Context.inbox};
    LoginState m_LoginState = LoginState::SignedOut;
    bool m_SigningOut = false;
    bool m_MultipleLogin = false;

    mutable std::mutex m_WindowsMutex;  ///< Only the inbox's lock is taken under it.
    std::map<std::string, std::unique_ptr<BaseFrame>> m_Windows;
    std::vector<std::unique_ptr<BaseFrame>> m_Closed;  ///< Hidden, until their own code is off the stack.

    std::unique_ptr<Toasts> m_Toasts;
    std::unique_ptr<AutoAway> m_AutoAway;
};

}  // namespace ilumerio
