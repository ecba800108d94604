#pragma once

#include "network/rudp/RudpConnection.h"
#include "sharing/protocol/ShareReporter.h"
#include "sharing/viewer/ButtonEmulation.h"
#include "sharing/viewer/ViewerPictureBuffer.h"

namespace ilumerio::sharing {

/// The viewing side of a share. One thread connects, reads and decodes; another writes, so that a stalled peer never
/// holds up the window. The window shares the ownership, and the viewer owns the window's surface until `Close`.
class DesktopViewer final : public ViewerControl, public std::enable_shared_from_this<DesktopViewer> {
public:
    DesktopViewer(RudpSettings settings, std::string key, ChannelEventSink& sink);

    /// Reports a failure when `host` is no share view.
    void CreateWindowAndStart(WindowHandle host);

    /// Waits for the threads. It must be called before the viewer is let go.
    void Close(bool keepReporting);

    void WithPicture(const std::function<void(const ViewerPicture&)>& paint) override;
    void OnUpdateShown() override;
    void OnKey(uint32_t keysym, bool down) override;
    void OnPointer(int x, int y, uint8_t buttons, int wheel) override;
    void OnFocusLost() override;
    void OnClipboardChanged(const std::string& text) override;
    void SetSuspended(bool suspended) override;

private:
    void Receive();
    void RunProtocol();

    /// Gives the pixel format that it has asked for.
    std::optional<PixelFormat> Negotiate(StreamReader& in);
    void Transmit();

    // Under the lock.
    void Send(const ViewerMessage& message);
    void SendPointer(const PointerEvent& event);
    void RequestUpdate(bool incremental);
    void LeaveOverview(Point clicked);

    ShareReporter m_Reporter;
    RudpConnection m_Connection;
    ViewerPictureBuffer m_Picture;
    std::unique_ptr<ViewerSurface> m_Surface;
    Poller m_WakeUp;

    std::mutex m_Mutex;
    bool m_Running = false;  ///< From the end of the negotiation to the end of the protocol.
    bool m_Ended = false;
    bool m_Suspended = false;
    ByteWriter m_Outbox;
    ButtonEmulation m_Emulation;
    Clock::time_point m_FirstRequestDue = Clock::time_point::max();
    Rect m_SharedArea;
    SetViewport m_Viewport;
    bool m_ViewportPending = true;
    bool m_Overview = true;  ///< The viewport is the whole shared area, until the first click.

    std::jthread m_Receiver;
};

}  // namespace ilumerio::sharing
