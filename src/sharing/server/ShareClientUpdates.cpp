// The thread that writes to a party.

#include <utility>

#include "platform/system/ThisThread.h"
#include "sharing/encoding/CursorCoding.h"
#include "sharing/server/ShareClient.h"

namespace ilumerio::sharing {
namespace {

/// Every write starts a segment of its own, so small rectangles are gathered up to this size.
constexpr size_t kWriteSize = 16384;

}  // namespace

void ShareClient::Transmit(const Rect& screen) {
    SetThisThreadName("Share updates");
    // The viewer has been told of the screen, and sets itself up while the memory for its pictures is made.
    std::unique_lock lock(m_Session.Mutex());
    if (!m_Capture) return;
    m_Unsent.Append(std::exchange(m_Replies, {}).View());
    const DesktopCapture& capture = *m_Capture;
    lock.unlock();
    Flush();
    ServerFramebuffer framebuffer(screen);
    capture.Prepare();
    lock.lock();
    ReadAhead(framebuffer);
    while (true) {
        m_Triggered.wait(lock, [this] { return std::exchange(m_HasNews, false); });
        if (!m_Capture) return;

        m_Unsent.Append(std::exchange(m_Replies, {}).View());
        if (const auto text = std::exchange(m_CutText, {})) {
            WriteCutText(m_Unsent.U8(static_cast<uint8_t>(ServerMessageType::ServerCutText)), *text);
        }
        std::optional<Update> update;
        ScreenRegion request;
        if (std::exchange(m_UpdateRequested, false)) {
            update = CaptureUpdate(framebuffer);
            request = std::exchange(m_IncrementalRequest, {});
        }

        lock.unlock();
        const bool unanswered = update && !SendUpdate(*update, framebuffer);
        Flush();
        lock.lock();

        // A request stays open until something has been sent.
        if (unanswered) {
            m_UpdateRequested = true;
            m_IncrementalRequest.Union(request);
        }
    }
}

void ShareClient::FollowCursor(ByteWriter& rects) {
    const Point pointer = m_Capture->Pointer();
    const bool moved = std::exchange(m_Pointer, pointer) != pointer;
    // The pointer takes its shape from the window beneath it, which need not be shared: then it has none.
    static const auto kNoCursor = std::make_shared<const CursorImage>();
    const auto shape = m_Capture->Shares(pointer) ? m_Capture->Cursor() : kNoCursor;
    const bool newShape = std::exchange(m_Cursor, shape) != shape;
    if (newShape) {
        m_CursorSentAsShape =
            (m_Settings.xCursor || m_Settings.richCursor) && WriteCursorShape(rects, *m_Cursor, m_Settings);
    }
    if (moved && m_Settings.pointerPos) {
        const Point shown = m_Viewport.ToDisplay(pointer);
        RectHeader{Rect::At(shown.x, shown.y, 0, 0), Encoding::PointerPos}.Write(rects);
    }

    const Rect place = m_CursorSentAsShape ? Rect{} : m_Cursor->PlaceAt(pointer);
    if (newShape || place != m_SoftCursorPlace)
        m_Changed.AddRect(std::exchange(m_SoftCursorPlace, place)).AddRect(place);
}

void ShareClient::ReadAhead(ServerFramebuffer& framebuffer) {
    // The first request asks for the whole screen: read in the viewer's pause, it is taken if nothing changes by then.
    if (!m_Capture || !m_Capture->IsSettled(false)) return;
    m_Capture->Capture(m_Capture->ScreenRect(), framebuffer.CaptureBuffer());
    m_ReadAhead = true;
}

ShareClient::Update ShareClient::CaptureUpdate(ServerFramebuffer& framebuffer) {
    Update update{.settings = m_Settings, .colourMap = std::exchange(m_ColourMapPending, false)};
    FollowCursor(update.cursorRects);
    update.whole = m_Viewport.Showing(m_FullRequest);
    update.compared =
        m_Viewport.Showing(ScreenRegion(m_Changed).Intersect(m_IncrementalRequest)).Subtract(update.whole);
    m_Changed.Subtract(m_IncrementalRequest).Subtract(std::exchange(m_FullRequest, {}));

    ScreenRegion source;
    for (const Rect& part : ScreenRegion(update.whole).Union(update.compared).GetRects())
        source.AddRect(m_Viewport.SourceOf(part));
    framebuffer.SetViewport(m_Viewport);
    if (source.IsEmpty()) return update;

    // After the pointer's round trip, the events that came before it have been read, or are still queued.
    const bool readAhead = std::exchange(m_ReadAhead, false) && m_Capture->IsSettled(true);
    ScreenRegion shared = readAhead ? source : m_Capture->Capture(source, framebuffer.CaptureBuffer());
    for (const Rect& part : shared.Intersect(m_SoftCursorPlace).GetRects())
        m_Cursor->Draw(framebuffer.CaptureBuffer(), *m_Pointer, part);
    return update;
}

bool ShareClient::SendUpdate(const Update& update, ServerFramebuffer& framebuffer) {
    if (update.colourMap) WriteColourMap(m_Unsent, PixelTranslator::GetColourMap());
    ScreenRegion changed = update.whole;
    for (const Rect& part : update.compared.GetRects())
        framebuffer.CompareTiles(part, changed);
    framebuffer.CopyToBack(update.whole);
    if (changed.IsEmpty() && update.cursorRects.Size() == 0) return false;

    m_Unsent.U8(static_cast<uint8_t>(ServerMessageType::FramebufferUpdate)).U8(0).U16(kOpenRectCount);
    m_Unsent.Append(update.cursorRects.View());
    m_Encoder.Configure(update.settings);
    for (const Rect& part : changed.GetRects())
        m_Encoder.Encode(framebuffer.BackBuffer(), part);
    RectHeader{{}, Encoding::LastRect}.Write(m_Unsent);
    return true;
}

void ShareClient::Write(ByteView bytes) {
    if (m_Unsent.Append(bytes).Size() >= kWriteSize) Flush();
}

void ShareClient::Flush() {
    // When a write fails, so does the next read, which ends the party's session.
    if (m_Unsent.Size() > 0) m_Connection.WriteAll(m_Unsent.View());
    m_Unsent.Clear();
}

}  // namespace ilumerio::sharing
