#pragma once

#include <future>
#include <map>

#include "sharing/server/ShareClient.h"

namespace ilumerio::sharing {

/// The sharing side of a session: its parties, its windows, and its capture for as long as a party is served.
/// One thread at a time may call.
class SharedWindowSet final : private ShareSession {
public:
    /// An empty `displayName` means the user's display.
    SharedWindowSet(std::string key, ChannelEventSink& sink, std::string displayName);
    ~SharedWindowSet() override { CloseAllParties(); }

    /// Waits for the party that `settings.peerId` names, unless it is known already.
    void AddParty(RudpSettings settings, bool controlAllowed);

    /// Waits until the party's threads have ended.
    void RemoveParty(uint32_t partyId);
    bool HasParties() const { return !m_Parties.empty(); }

    /// These refuse a window that is not showing. Replacing also brings it to the top.
    bool ReplaceSharedWindows(desktop::WindowId window) { return ShareWindow(window, true); }
    bool AddSharedWindow(desktop::WindowId window) { return ShareWindow(window, false); }
    void RemoveSharedWindow(desktop::WindowId window);

    /// Ends every party's session.
    void Stop(bool keepReporting);

private:
    std::mutex& Mutex() override { return m_Mutex; }
    const ShareReporter& Reporter() const override { return m_Reporter; }
    DesktopCapture* StartCapture() override;
    void ReleaseCapture() override;
    bool IsRemoteInputSuspended() const override { return m_RemoteInputSuspended; }

    DesktopCapture::Session CaptureSession();
    bool ShareWindow(desktop::WindowId window, bool alone);
    void CloseAllParties();

    // Under the lock.
    void OnNews(const DesktopNews& news);
    void CloseConnections();

    ShareReporter m_Reporter;
    const std::string m_DisplayName;
    bool m_Serving = false;

    std::mutex m_Mutex;
    SharedWindows m_Windows;
    bool m_RemoteInputSuspended = false;
    std::unique_ptr<DesktopCapture> m_Capture;
    std::future<std::unique_ptr<DesktopCapture>> m_Opening;  ///< The desktop, opened while a viewer connects.
    int m_CaptureUsers = 0;
    std::map<uint32_t, std::unique_ptr<ShareClient>> m_Parties;
};

}  // namespace ilumerio::sharing
