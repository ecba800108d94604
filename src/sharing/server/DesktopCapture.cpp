#include "sharing/server/DesktopCapture.h"

#include <utility>

#include "platform/system/ThisThread.h"

namespace ilumerio::sharing {
namespace {

/// For what raises no event: a pointer that a program has moved, and the end of a window's time to repaint.
constexpr std::chrono::milliseconds kTick{100};

/// A busy screen would otherwise keep the thread spinning, and the parties from the lock.
constexpr std::chrono::milliseconds kMinCycle{4};

}  // namespace

std::unique_ptr<DesktopCapture> DesktopCapture::Open(const std::string& displayName, Session session,
                                                     bool wholeDesktop) {
    auto connection = desktop::XConnection::Open(displayName);
    auto screen = connection ? desktop::ScreenReader::Open(*connection) : nullptr;
    if (!screen) return nullptr;
    auto capture = std::make_unique<DesktopCapture>(std::move(connection), std::move(screen), std::move(session));
    // The screen reader hears of every window's change from here on, and the thread looks again at each.
    if (wholeDesktop) capture->m_Wallpaper.Refresh(capture->m_Stack, capture->ScreenRect());
    return capture;
}

DesktopCapture::DesktopCapture(std::unique_ptr<desktop::XConnection> connection,
                               std::unique_ptr<desktop::ScreenReader> screen, Session session)
    : m_Session(std::move(session)), m_Connection(std::move(connection)), m_Screen(std::move(screen)) {}

void DesktopCapture::Begin() {
    m_Input.emplace(*m_Connection);
    m_Thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

void DesktopCapture::Run(const std::stop_token& stop) {
    SetThisThreadName("Share capture");
    const std::stop_callback wake(stop, [this] { m_Poller.Wake(); });
    PollItem events{.descriptor = m_Connection->Descriptor()};
    for (bool first = true; !stop.stop_requested(); first = false) {
        {
            const std::lock_guard lock(m_Session.mutex);
            m_Session.onNews(Gather(first));
            Poke();
        }
        std::this_thread::sleep_for(kMinCycle);
        m_Poller.Wait({&events, 1}, kTick);
    }
}

bool DesktopCapture::ReadEvents() {
    bool any = false;
    m_Connection->ReadEvents([this, &any](_XEvent& event) {
        any = true;
        m_Screen->OnEvent(event);
        if (m_Input) m_Input->OnEvent(event);
        m_Clipboard.OnEvent(event);
    });
    return any;
}

void DesktopCapture::FollowCursorShape() {
    if (!m_Screen->TakeCursorChange()) return;
    m_Cursor = std::make_shared<CursorImage>(m_Screen->ReadCursor());
    m_CursorChanged = true;
}

DesktopNews DesktopCapture::Gather(bool first) {
    ReadEvents();
    FollowCursorShape();
    const desktop::ScreenReader::Changes changes = m_Screen->TakeChanges();
    const desktop::InputWatcher::Activity activity = m_Input->TakeActivity();
    const Point pointer = m_Screen->Pointer();
    DesktopNews news{.changed = changes.pixels,
                     .pointerMoved = std::exchange(m_Pointer, pointer) != pointer,
                     .cursorChanged = std::exchange(m_CursorChanged, false),
                     .copiedText = m_Clipboard.TakeCopiedText(),
                     .hotKeyPresses = activity.hotKeyPresses,
                     .sizeChanged = changes.size};
    if (activity.localMouse) m_Control.OnLocalMouse();

    SharedWindows& windows = m_Session.windows;
    // Opening has looked already.
    if (changes.windows && !windows.IsApplicationShare())
        news.changed.Union(m_Wallpaper.Refresh(m_Stack, ScreenRect()));
    const bool rearranged = (first || changes.windows) && !windows.IsEmpty();
    if (rearranged) {
        windows.Refresh(m_Stack);
        news.lastWindowGone = windows.IsEmpty();
    }
    // What is shared can change where no pixel of the screen does.
    if (windows.ReleaseRepainted() || rearranged) news.changed.AddRect(ScreenRect());
    return news;
}

ScreenRegion DesktopCapture::Capture(const ScreenRegion& region, Image& target) {
    ScreenRegion shared;
    const auto read = [&] {
        shared = m_Session.windows.SharedPartOf(region, m_Stack);
        m_Screen->Read(shared, target);
    };
    if (m_Session.windows.IsApplicationShare()) {
        m_Connection->Exclusively(read);
    } else {
        read();
        m_Wallpaper.Cover(shared, target);
    }
    for (const Rect& part : ScreenRegion(region).Subtract(shared).GetRects())
        target.Fill(part, 0);
    Poke();
    return shared;
}

bool DesktopCapture::Shares(Point point) const {
    return !m_Session.windows.IsApplicationShare() ||
           m_Session.windows.SharedPartOf(Rect::At(point.x, point.y, 1, 1), m_Stack).Contains(point);
}

Point DesktopCapture::Pointer() {
    const Point pointer = m_Screen->Pointer();
    // The answer comes after the news of the shapes that the pointer took on its way, and the shape must not lag
    // behind it: the last one may be that of a window that is not shared. The rest of the news is for the thread.
    if (ReadEvents()) m_Poller.Wake();
    FollowCursorShape();
    Poke();
    return pointer;
}

void DesktopCapture::Poke() const {
    if (m_Connection->HasEvents()) m_Poller.Wake();
}

}  // namespace ilumerio::sharing
