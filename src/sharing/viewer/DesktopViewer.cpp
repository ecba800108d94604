/*
 * Runs the viewer's end of a share on two threads: Receive connects, negotiates and reads the
 * server's messages, while Transmit writes what Send has gathered in m_Outbox. Calls from the
 * surface add input and requests under m_Mutex, which Send, SendPointer, RequestUpdate and
 * LeaveOverview expect to be held. The first update is requested on a timer, and each one shown
 * asks for the next.
 */
#include "sharing/viewer/DesktopViewer.h"

#include <X11/keysym.h>

#include <utility>

#include "platform/desktop/Latin1.h"
#include "platform/system/ThisThread.h"
#include "sharing/viewer/ServerMessageReader.h"

namespace ilumerio::sharing {
namespace {

constexpr std::chrono::milliseconds kFirstRequestDelay{100};
constexpr int kQualityLevel = 6;
constexpr PixelFormat kFallbackFormat{.bitsPerPixel = 16, .depth = 16, .channels = {{{63, 0}, {31, 6}, {31, 11}}}};

Encoding WithLevel(Encoding first, int level) {
    return static_cast<Encoding>(static_cast<int32_t>(first) + level);
}

/// Shift changes the keysym of a few keys, but the protocol names each by one.
uint32_t Unshifted(uint32_t keysym) {
    switch (keysym) {
    // Shift turns Tab into this keysym. If Shift changed between press and release, the two would
    // name different keys and Tab would stay down at the other end.
    case XK_ISO_Left_Tab:
        return XK_Tab;
    case XK_Meta_L:
        return XK_Alt_L;
    case XK_Meta_R:
        return XK_Alt_R;
    default:
        return keysym;
    }
}

}  // namespace

DesktopViewer::DesktopViewer(RudpSettings settings, std::string key, ChannelEventSink& sink)
    : m_Reporter(std::move(key), sink), m_Connection(std::move(settings)) {}

void DesktopViewer::CreateWindowAndStart(WindowHandle host) {
    if (ViewerSurface::provider) m_Surface = ViewerSurface::provider(host, shared_from_this());
    if (!m_Surface) {
        m_Reporter.Report(ChannelEventCode::ShareFailed);
        return m_Reporter.Report(ChannelEventCode::ShareEnded);
    }
    m_Reporter.Report(ChannelEventCode::ViewerCreated);
    m_Receiver = std::jthread([this] { Receive(); });
}

void DesktopViewer::Close(bool keepReporting) {
    if (!keepReporting) m_Reporter.Silence();
    // Closing comes first to end the receiver's pending read, and the surface goes last because
    // the receiver draws on it until it has ended.
    m_Connection.Close();
    if (m_Receiver.joinable()) m_Receiver.join();
    m_Surface.reset();
}

void DesktopViewer::Receive() {
    SetThisThreadName("Viewer");
    // Joined when this function returns, so m_Ended must be set and the thread woken before that.
    const std::jthread transmitter([this] { Transmit(); });
    RunProtocol();

    const bool orderly = m_Connection.ClosedOrderly();
    m_Connection.Close();
    {
        const std::lock_guard lock(m_Mutex);
        m_Running = false;
        m_Ended = true;
    }
    m_WakeUp.Wake();
    if (orderly) return;
    m_Reporter.Report(ChannelEventCode::ShareFailed);
    m_Reporter.Report(ChannelEventCode::ShareEnded);
}

void DesktopViewer::RunProtocol() {
    if (!m_Connection.Connect()) return;
    StreamReader in(std::bind_front(&RudpConnection::Read, &m_Connection));
    const std::optional<PixelFormat> format = Negotiate(in);
    if (!format) return;
    m_Reporter.Report(ChannelEventCode::ShareStarted);
    ServerMessageReader reader(in, *format, m_Picture, *m_Surface);
    while (reader.ReadMessage()) {
    }
}

std::optional<PixelFormat> DesktopViewer::Negotiate(StreamReader& in) {
    ByteWriter opening;
    Opening().Write(opening);
    // Written directly, past the outbox: until m_Running is set Send drops everything, so Transmit
    // has nothing to write meanwhile.
    const auto init = m_Connection.WriteAll(opening.View()) ? ServerInit::Read(in) : std::nullopt;
    if (!init) return std::nullopt;
    PixelFormat format = init->format.trueColour ? init->format : kFallbackFormat;
    format.bigEndian = false;
    if (!format.IsUsable()) return std::nullopt;
    {
        const std::lock_guard lock(m_Mutex);
        // Set before the first Send, which would otherwise drop its message, and under the same
        // lock, so that no input gets ahead of the pixel format.
        m_Running = true;
        m_SharedArea = init->sharedArea;
        m_Viewport = {init->sharedArea, init->display.Width(), init->display.Height()};
        m_FirstRequestDue = Clock::now() + kFirstRequestDelay;
        Send(SetPixelFormat{format});
        Send(SetEncodings{{Encoding::Compressed, WithLevel(Encoding::CompressLevel, kDefaultCompressLevel),
                           Encoding::XCursor, Encoding::RichCursor, Encoding::PointerPos,
                           WithLevel(Encoding::QualityLevel, kQualityLevel), Encoding::LastRect, Encoding::NewFBSize}});
    }
    // Made while the first request waits: nothing is drawn into it before this thread reads the first update.
    if (!m_Picture.Resize(init->display.Width(), init->display.Height())) return std::nullopt;
    m_Surface->Resized(init->display.Width(), init->display.Height());
    return format;
}

void DesktopViewer::Transmit() {
    SetThisThreadName("Viewer output");
    std::unique_lock lock(m_Mutex);
    while (!m_Ended) {
        const Clock::time_point now = Clock::now();
        if (const auto press = m_Emulation.TakeExpired(now)) SendPointer(*press);
        if (now >= m_FirstRequestDue) RequestUpdate(false);
        const Bytes bytes = std::exchange(m_Outbox, {}).Take();
        const Clock::time_point deadline = std::min(m_Emulation.Deadline(), m_FirstRequestDue);
        lock.unlock();
        // When a write fails, so does the next read, which ends the session.
        if (!bytes.empty()) m_Connection.WriteAll(bytes);
        m_WakeUp.WaitUntil({}, deadline);
        lock.lock();
    }
}

void DesktopViewer::Send(const ViewerMessage& message) {
    if (!m_Running) return;
    WriteViewerMessage(m_Outbox, message);
    m_WakeUp.Wake();
}

void DesktopViewer::SendPointer(const PointerEvent& event) {
    Send(event);
    // A notch arrives as a press without a release, so an event with no buttons follows; otherwise
    // several notches would look like one button held down.
    if (event.buttons & (kWheelUp | kWheelDown)) Send(PointerEvent{0, event.position});
}

void DesktopViewer::RequestUpdate(bool incremental) {
    // This request replaces the delayed first one, even if it is dropped below for suspension:
    // SetSuspended asks anew on resuming.
    m_FirstRequestDue = Clock::time_point::max();
    if (!m_Running || m_Suspended) return;
    // Cleared only after the return above, so an area chosen while suspended is still announced
    // later. Its request is a full one, because the picture still shows the old area.
    const bool newViewport = std::exchange(m_ViewportPending, false);
    if (newViewport) Send(m_Viewport);
    Send(FramebufferUpdateRequest{incremental && !newViewport, m_Viewport.area});
}

void DesktopViewer::LeaveOverview(Point clicked) {
    m_Overview = false;
    const int width = m_Viewport.displayWidth;
    const int height = m_Viewport.displayHeight;
    if (!m_SharedArea.Contains({0, 0, width, height})) return;
    const auto start = [](int64_t point, int shown, int shared) {
        // Centres the clicked point: with 1000 shown of 2000, a click at 500 means 1000 and starts
        // the area at 500, while one at 900 gives 1300 and is held to 1000. The check above keeps
        // the upper bound from being negative.
        return static_cast<int>(std::clamp<int64_t>(point * shared / shown - shown / 2, 0, shared - shown));
    };
    m_Viewport.area = Rect::At(start(clicked.x, width, m_SharedArea.Width()),
                               start(clicked.y, height, m_SharedArea.Height()), width, height);
    m_ViewportPending = true;
    RequestUpdate(false);
}

void DesktopViewer::WithPicture(const std::function<void(const ViewerPicture&)>& paint) {
    m_Picture.WithPicture(paint);
}

void DesktopViewer::OnUpdateShown() {
    const std::lock_guard lock(m_Mutex);
    RequestUpdate(true);
}

void DesktopViewer::OnKey(uint32_t keysym, bool down) {
    const std::lock_guard lock(m_Mutex);
    Send(KeyEvent{down, Unshifted(keysym)});
}

void DesktopViewer::OnPointer(int x, int y, uint8_t buttons, int wheel) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Running) return;
    const Point position{std::max(x, 0), std::max(y, 0)};
    if (m_Overview && (buttons & kLeft)) LeaveOverview(position);
    Invalidate(*m_Surface, m_Picture.MoveSoftCursor(position));
    // Each notch is a turn of its own, as if the notches had come one by one.
    const uint8_t turn = wheel == 0 ? 0 : wheel > 0 ? kWheelUp : kWheelDown;
    // Runs once even without a turn, to pass on the movement itself. 64 bits are needed as the
    // absolute value of the lowest int does not fit an int.
    for (int64_t notch = 0; notch < std::max<int64_t>(std::abs(int64_t{wheel}), 1); ++notch) {
        for (const PointerEvent& due :
             m_Emulation.OnPointer({static_cast<uint8_t>(buttons | turn), position}, Clock::now()))
            SendPointer(due);
    }
    // Needed even when nothing was sent: a press held back sets a deadline that may be earlier
    // than the one Transmit is waiting for.
    m_WakeUp.Wake();
}

// A key released after the focus has gone is not seen here, so the modifiers are let go now, held
// or not. Meta is covered, as OnKey sends it as Alt.
void DesktopViewer::OnFocusLost() {
    const std::lock_guard lock(m_Mutex);
    for (const uint32_t modifier : {XK_Alt_L, XK_Control_L, XK_Shift_L, XK_Alt_R, XK_Control_R, XK_Shift_R})
        Send(KeyEvent{false, modifier});
}

void DesktopViewer::OnClipboardChanged(const std::string& text) {
    ClientCutText message{desktop::Utf8ToLatin1(text)};
    const std::lock_guard lock(m_Mutex);
    // Measured after conversion: ten letters é are 20 bytes in UTF-8 but 10 here. A longer text is
    // dropped whole, not cut.
    if (message.text->size() <= kMaxCutText) Send(message);
}

void DesktopViewer::SetSuspended(bool suspended) {
    const std::lock_guard lock(m_Mutex);
    // No updates were requested while suspended, so resuming asks for a full picture; repeating
    // the same state does nothing.
    if (std::exchange(m_Suspended, suspended) && !suspended) RequestUpdate(false);
}

}  // namespace ilumerio::sharing
