#pragma once

#include <mutex>
#include <thread>

#include "platform/desktop/Clipboard.h"
#include "platform/desktop/InputWatcher.h"
#include "platform/desktop/ScreenReader.h"
#include "platform/net/Poller.h"
#include "sharing/server/RemoteControl.h"
#include "sharing/server/Viewport.h"
#include "sharing/server/WallpaperGuard.h"

namespace ilumerio::sharing {

/// What has happened on the desktop.
struct DesktopNews {
    ScreenRegion changed;
    bool pointerMoved = false;
    bool cursorChanged = false;
    std::optional<std::string> copiedText;
    int hotKeyPresses = 0;
    bool lastWindowGone = false;
    bool sizeChanged = false;
};

/// A session's connection to the desktop, and the thread that watches it. Everything here but opening, and `onNews`,
/// runs under the session's lock; only the destructor must be called without it.
class DesktopCapture {
public:
    struct Session {
        std::mutex& mutex;
        SharedWindows& windows;
        std::function<void(const DesktopNews&)> onNews;
    };

    /// Null when the screen cannot be captured. Any thread may open, without the lock: nothing is watched until
    /// `Begin`. Of a whole desktop, the wallpaper is looked for at once, for the first party may read its picture
    /// before the thread has first looked at the desktop.
    static std::unique_ptr<DesktopCapture> Open(const std::string& displayName, Session session, bool wholeDesktop);

    DesktopCapture(std::unique_ptr<desktop::XConnection> connection, std::unique_ptr<desktop::ScreenReader> screen,
                   Session session);

    /// Once.
    void Begin();

    const Rect& ScreenRect() const { return m_Screen->Bounds(); }

    /// Copies what is shared of `region` to the same place of `target`, and makes the rest of `region` black. Gives
    /// the part that was copied, the only one in which anything else may be drawn. Of a whole desktop the wallpaper
    /// is left out.
    ScreenRegion Capture(const ScreenRegion& region, Image& target);

    /// Also reads the events that came before the answer.
    Point Pointer();

    /// Whether a reading of the whole desktop still shows it, for a caller that has heard all news passed on since the
    /// reading: no event has come in that the thread has yet to pass on. Never of windows alone, whose shared parts
    /// are taken with the server held. `queued` also counts the events not yet read, of which a round trip may leave
    /// some behind: reading takes only so many at once.
    bool IsSettled(bool queued) const {
        return !m_Session.windows.IsApplicationShare() && !m_Screen->HasChanges() &&
               !(queued && m_Connection->HasEvents());
    }

    /// Makes the first reading of the whole screen as quick as the next ones. Any thread may call, without the lock.
    void Prepare() const { m_Screen->Prepare(); }

    /// Whether what is shown at `point` is shared.
    bool Shares(Point point) const;

    /// The same object for as long as the shape stays the same.
    std::shared_ptr<const CursorImage> Cursor() const { return m_Cursor; }

    void SetClipboardText(std::string text) { m_Clipboard.SetText(std::move(text)); }
    RemoteControl& Control() { return m_Control; }

    /// To be called after using the control, whose requests may have read events that the thread waits for.
    void Poke() const;

private:
    void Run(const std::stop_token& stop);
    DesktopNews Gather(bool first);

    /// False when there were none.
    bool ReadEvents();
    void FollowCursorShape();

    const Session m_Session;
    const std::unique_ptr<desktop::XConnection> m_Connection;
    const std::unique_ptr<desktop::ScreenReader> m_Screen;
    const desktop::WindowStack m_Stack{*m_Connection};
    std::optional<desktop::InputWatcher> m_Input;  ///< From `Begin` on: it hears of every move of the mouse.
    desktop::Clipboard m_Clipboard{*m_Connection};
    RemoteControl m_Control{*m_Connection, m_Session.windows};
    WallpaperGuard m_Wallpaper;
    std::shared_ptr<const CursorImage> m_Cursor = std::make_shared<CursorImage>(m_Screen->ReadCursor());
    bool m_CursorChanged = false;
    Point m_Pointer;
    Poller m_Poller;
    std::jthread m_Thread;
};

}  // namespace ilumerio::sharing
