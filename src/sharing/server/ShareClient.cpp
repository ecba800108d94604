#include "sharing/server/ShareClient.h"

#include <unistd.h>

#include <climits>
#include <utility>

#include "platform/system/ThisThread.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sharing {
namespace {

/// A viewer that asks this much without reading the answers is not following the protocol.
constexpr size_t kMaxUnsentReplies = 65536;

/// A region of more rectangles than this is replaced by its bounds, so that it cannot grow without end.
constexpr size_t kMaxRegionRects = 256;

std::string ComputerName() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    return gethostname(name.data(), HOST_NAME_MAX) == 0 ? ToLower(name.data()) : "xelvarviewer";
}

void Accumulate(ScreenRegion& region, const ScreenRegion& added) {
    if (region.Union(added).GetRects().size() > kMaxRegionRects) region = region.Bounds();
}

/// The connection is opened at once, and the party's thread waits for the viewer.
RudpSettings WithoutWaiting(RudpSettings settings) {
    settings.blocking = false;
    return settings;
}

}  // namespace

ShareClient::ShareClient(ShareSession& session, RudpSettings settings, bool controlAllowed)
    : m_Session(session),
      m_PartyId(settings.peerId),
      m_ControlAllowed(controlAllowed),
      m_Connection(WithoutWaiting(std::move(settings)), this),
      m_Opened(m_Connection.Accept()) {}

void ShareClient::OnStateChanged(RudpState) {
    // Taken so that a change cannot fall between the waiter's look at the state and its wait.
    { const std::lock_guard lock(m_StateMutex); }
    m_StateChanged.notify_all();
}

bool ShareClient::WaitForViewer() {
    std::unique_lock lock(m_StateMutex);
    m_StateChanged.wait(lock, [this] { return m_Connection.State() != RudpState::Accepting; });
    return m_Connection.State() == RudpState::Established || m_Connection.Available() > 0;
}

void ShareClient::Receive() {
    SetThisThreadName("Share party");
    if (m_Opened && WaitForViewer()) {
        m_Session.Reporter().Report(ChannelEventCode::PartyConnected);
        StreamReader in(std::bind_front(&RudpConnection::Read, &m_Connection));
        if (const auto opening = Opening::Read(in)) return Serve(in, *opening);
    }
    if (!m_Connection.ClosedOrderly()) m_Session.Reporter().Report(ChannelEventCode::ShareFailed);
}

void ShareClient::Serve(StreamReader& in, const Opening& opening) {
    std::unique_lock lock(m_Session.Mutex());
    m_Capture = m_Session.StartCapture();
    if (!m_Capture) return Close();

    const Rect screen = m_Capture->ScreenRect();
    m_Viewport = Viewport::Opened(opening, screen);
    m_Changed = screen;
    // Sent from here, so that it need not wait for the writing thread's turn, nor for the capture's first look at
    // the desktop. It is the first thing written, and the empty window has room for it.
    ByteWriter init;
    ServerInit{screen, m_Viewport.display, PixelFormat(), ComputerName()}.Write(init);
    m_Connection.WriteAll(init.View());
    if (MayControl()) m_Capture->Control().ReleaseToggleKeys();
    TriggerUpdate();
    std::jthread transmitter([this, screen] { Transmit(screen); });

    for (bool goOn = true; goOn;) {
        m_Capture->Poke();
        lock.unlock();
        const std::optional<ViewerMessage> message = ReadViewerMessage(in);
        lock.lock();
        goOn = message && std::visit([this](const auto& known) { return Handle(known); }, *message);
    }

    const bool orderly = m_Connection.ClosedOrderly();
    Close();
    std::exchange(m_Capture, nullptr)->Control().OnPartyEnded(m_PartyId);
    TriggerUpdate();
    lock.unlock();
    transmitter.join();
    m_Session.ReleaseCapture();
    if (!orderly) m_Session.Reporter().Report(ChannelEventCode::ShareFailed);
}

bool ShareClient::Handle(const SetPixelFormat& message) {
    if (!message.format.IsUsable()) return false;
    m_Settings.format = message.format;
    m_ColourMapPending = !message.format.trueColour;
    return true;
}

bool ShareClient::Handle(const SetEncodings& message) {
    m_Cursor.reset();
    m_Pointer.reset();
    TriggerUpdate();
    return m_Settings.SetEncodings(message.encodings);
}

bool ShareClient::Handle(const FramebufferUpdateRequest& message) {
    m_UpdateRequested = true;
    Accumulate(message.incremental ? m_IncrementalRequest : m_FullRequest, message.area.CutTo(m_Capture->ScreenRect()));
    TriggerUpdate();
    return true;
}

bool ShareClient::Handle(const KeyEvent& message) {
    if (MayControl()) m_Capture->Control().OnKey(m_PartyId, message);
    return true;
}

bool ShareClient::Handle(const PointerEvent& message) {
    const uint8_t previous = std::exchange(m_Buttons, message.buttons);
    const PointerEvent onScreen{message.buttons, m_Viewport.ToScreen(message.position)};
    // The viewer has moved its cursor by itself, so the position is not echoed.
    if (MayControl() && m_Capture->Control().OnPointer(m_PartyId, onScreen, previous)) m_Pointer = onScreen.position;
    return true;
}

bool ShareClient::Handle(const ClientCutText& message) {
    if (MayControl() && message.text) m_Capture->SetClipboardText(*message.text);
    return true;
}

bool ShareClient::Handle(const SetViewport& message) {
    if (const auto viewport = Viewport::Requested(message, m_Capture->ScreenRect())) {
        m_Viewport = *viewport;
        WriteViewportReply(m_Replies, viewport->area);
        RequestFullViewport();
    }
    return m_Replies.Size() <= kMaxUnsentReplies;
}

void ShareClient::OnNews(const DesktopNews& news) {
    if (!m_Capture) return;
    const bool copied = news.copiedText && news.copiedText->size() <= kMaxCutText;
    if (copied) m_CutText = news.copiedText;
    if (!news.changed.IsEmpty()) m_ReadAhead = false;
    Accumulate(m_Changed, news.changed);
    if (copied || !news.changed.IsEmpty() || news.pointerMoved || news.cursorChanged) TriggerUpdate();
}

void ShareClient::RequestFullViewport() {
    m_FullRequest.AddRect(m_Viewport.area);
    TriggerUpdate();
}

void ShareClient::TriggerUpdate() {
    m_HasNews = true;
    m_Triggered.notify_one();
}

}  // namespace ilumerio::sharing
