#pragma once

#include "network/rudp/RudpConnection.h"
#include "sharing/encoding/CompressedEncoder.h"
#include "sharing/protocol/ShareReporter.h"
#include "sharing/server/DesktopCapture.h"
#include "sharing/server/ServerFramebuffer.h"

namespace ilumerio::sharing {

/// What a party needs of its session.
class ShareSession {
public:
    virtual ~ShareSession() = default;

    virtual std::mutex& Mutex() = 0;
    virtual const ShareReporter& Reporter() const = 0;

    /// Under the lock. Null when the screen cannot be captured; otherwise valid until the party's `ReleaseCapture`.
    virtual DesktopCapture* StartCapture() = 0;

    /// Without the lock.
    virtual void ReleaseCapture() = 0;

    /// Under the lock.
    virtual bool IsRemoteInputSuspended() const = 0;
};

/// Serves one viewing party. One thread waits for its connection and reads it; another captures, encodes and writes.
/// Neither holds the session's lock while it encodes or waits for the viewer, so a stalled party stalls only itself.
class ShareClient final : private RudpStateListener {
public:
    /// Opens the connection, which then waits for the viewer.
    ShareClient(ShareSession& session, RudpSettings settings, bool controlAllowed);

    /// False when the viewer cannot be reached; the party then ends as soon as it starts.
    bool IsOpen() const { return m_Opened; }

    /// Starts serving the party. Once.
    void Start() {
        m_Receiver = std::jthread([this] { Receive(); });
    }

    /// Closes and waits for the threads, so the session's lock must be free.
    ~ShareClient() override { Close(); }

    void Close() { m_Connection.Close(); }
    bool IsConnected() const { return m_Connection.State() == RudpState::Established; }

    // Under the session's lock.
    void OnNews(const DesktopNews& news);
    void RequestFullViewport();

private:
    /// What one update is made of. The regions are in display coordinates.
    struct Update {
        EncoderSettings settings;
        ScreenRegion whole;
        ScreenRegion compared;
        ByteWriter cursorRects;
        bool colourMap = false;
    };

    void OnStateChanged(RudpState state) override;

    // The reading thread, in ShareClient.cpp. `Handle` runs under the lock; false ends the party's session.
    void Receive();
    bool WaitForViewer();
    void Serve(StreamReader& in, const Opening& opening);
    bool Handle(const SetPixelFormat& message);
    bool Handle(const SetEncodings& message);
    bool Handle(const FramebufferUpdateRequest& message);
    bool Handle(const KeyEvent& message);
    bool Handle(const PointerEvent& message);
    bool Handle(const ClientCutText& message);
    bool Handle(const SetViewport& message);
    bool MayControl() const { return m_ControlAllowed && !m_Session.IsRemoteInputSuspended(); }
    void TriggerUpdate();

    // The writing thread, in ShareClientUpdates.cpp. Capturing runs under the lock.
    void Transmit(const Rect& screen);
    void ReadAhead(ServerFramebuffer& framebuffer);
    Update CaptureUpdate(ServerFramebuffer& framebuffer);
    void FollowCursor(ByteWriter& rects);

    /// False when there was nothing to send.
    bool SendUpdate(const Update& update, ServerFramebuffer& framebuffer);
    void Write(ByteView bytes);
    void Flush();

    ShareSession& m_Session;
    const uint32_t m_PartyId;
    const bool m_ControlAllowed;
    std::mutex m_StateMutex;
    std::condition_variable m_StateChanged;
    RudpConnection m_Connection;
    const bool m_Opened;

    // Under the session's lock.
    DesktopCapture* m_Capture = nullptr;  ///< Set while the party is served.
    std::condition_variable m_Triggered;
    bool m_HasNews = false;
    Viewport m_Viewport;
    EncoderSettings m_Settings;
    bool m_UpdateRequested = false;
    bool m_ReadAhead = false;  ///< The capture buffer holds the whole screen as it is.
    bool m_ColourMapPending = false;
    ScreenRegion m_Changed;
    ScreenRegion m_IncrementalRequest;
    ScreenRegion m_FullRequest;
    ByteWriter m_Replies;
    std::optional<std::string> m_CutText;
    std::shared_ptr<const CursorImage> m_Cursor;
    bool m_CursorSentAsShape = false;
    Rect m_SoftCursorPlace;
    std::optional<Point> m_Pointer;  ///< Where the viewer knows it to be.
    uint8_t m_Buttons = 0;

    // The writing thread's own.
    ByteWriter m_Unsent;
    CompressedEncoder m_Encoder{[this](ByteView bytes) { Write(bytes); }};

    std::jthread m_Receiver;
};

}  // namespace ilumerio::sharing
