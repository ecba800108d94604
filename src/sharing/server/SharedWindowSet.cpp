/*
 * Keeps the parties of one share together with the windows and the single capture they use. Adding
 * a party opens the display ahead of need; StartCapture takes that result and counts its users,
 * and ReleaseCapture drops the capture with the last of them. News of the desktop reaches the
 * parties through OnNews. m_Mutex guards this state, and parties and capture are destroyed only
 * once it is released.
 */
#include "sharing/server/SharedWindowSet.h"

#include <utility>

namespace ilumerio::sharing {

SharedWindowSet::SharedWindowSet(std::string key, ChannelEventSink& sink, std::string displayName)
    : m_Reporter(std::move(key), sink), m_DisplayName(std::move(displayName)) {}

void SharedWindowSet::AddParty(RudpSettings settings, bool controlAllowed) {
    const std::lock_guard lock(m_Mutex);
    // The lookup makes an empty entry for an unknown id, so a filled one means that the party is
    // already here.
    std::unique_ptr<ShareClient>& party = m_Parties[settings.peerId];
    if (party) return;
    party = std::make_unique<ShareClient>(static_cast<ShareSession&>(*this), std::move(settings), controlAllowed);
    // Serving starts with the first connection that a viewer can reach, and before that party can report.
    if (party->IsOpen() && !std::exchange(m_Serving, true)) m_Reporter.Report(ChannelEventCode::ShareStarted);
    // Its many round trips to the display are made while the viewer connects, rather than after.
    if (party->IsOpen() && !m_Capture && !m_Opening.valid()) {
        // What the wallpaper shows does not count once windows are shared, which a desktop share can become.
        m_Opening = std::async(std::launch::async, [this, desktop = !m_Windows.IsApplicationShare()] {
            // Runs on another thread without the lock, which is why the flag was read from
            // m_Windows beforehand.
            return DesktopCapture::Open(m_DisplayName, CaptureSession(), desktop);
        });
    }
    party->Start();
}

void SharedWindowSet::RemoveParty(uint32_t partyId) {
    std::unique_lock lock(m_Mutex);
    const auto party = m_Parties.extract(partyId);
    // The party would be destroyed before the lock object, and waits for its threads, which take
    // this mutex: without this line that could be a deadlock.
    lock.unlock();
}

void SharedWindowSet::Stop(bool keepReporting) {
    if (!keepReporting) m_Reporter.Silence();
    CloseAllParties();
    m_Reporter.Report(ChannelEventCode::ShareEnded);
}

void SharedWindowSet::CloseAllParties() {
    std::unique_lock lock(m_Mutex);
    CloseConnections();
    const auto parties = std::exchange(m_Parties, {});
    lock.unlock();
}

void SharedWindowSet::CloseConnections() {
    for (const auto& [id, party] : m_Parties) {
        const bool connected = party->IsConnected();
        party->Close();
        if (connected) m_Reporter.Report(ChannelEventCode::PartyClosed);
    }
}

bool SharedWindowSet::ShareWindow(desktop::WindowId window, bool alone) {
    const auto connection = desktop::XConnection::Open(m_DisplayName);
    if (!connection) {
        m_Reporter.Report(ChannelEventCode::CaptureFailed);
        return false;
    }
    const desktop::WindowStack stack(*connection);
    if (alone) stack.Raise(window);
    // A refused window leaves the shared set as it was, even when it was to replace the others.
    if (stack.StateOf(window) != desktop::WindowStack::State::Showing) return false;

    const std::lock_guard lock(m_Mutex);
    if (alone) m_Windows.Clear();
    m_Windows.Add(window);
    for (const auto& [id, party] : m_Parties)
        party->RequestFullViewport();
    return true;
}

void SharedWindowSet::RemoveSharedWindow(desktop::WindowId window) {
    const std::lock_guard lock(m_Mutex);
    m_Windows.Remove(window);
    for (const auto& [id, party] : m_Parties)
        party->RequestFullViewport();
}

// Each successful call counts a user and needs one ReleaseCapture; a failed one returns null and
// counts nothing. Taking the future's result empties it, so a later capture is opened anew.
DesktopCapture* SharedWindowSet::StartCapture() {
    if (!m_Capture) {
        m_Capture = m_Opening.valid()
                        ? m_Opening.get()
                        : DesktopCapture::Open(m_DisplayName, CaptureSession(), !m_Windows.IsApplicationShare());
        if (m_Capture) m_Capture->Begin();
    }
    m_Reporter.Report(m_Capture ? ChannelEventCode::PartyCaptureStarted : ChannelEventCode::CaptureFailed);
    if (m_Capture) ++m_CaptureUsers;
    return m_Capture.get();
}

DesktopCapture::Session SharedWindowSet::CaptureSession() {
    return {m_Mutex, m_Windows, std::bind_front(&SharedWindowSet::OnNews, this)};
}

void SharedWindowSet::ReleaseCapture() {
    std::unique_lock lock(m_Mutex);
    const auto unused = --m_CaptureUsers == 0 ? std::move(m_Capture) : nullptr;
    lock.unlock();
}

void SharedWindowSet::OnNews(const DesktopNews& news) {
    if (news.sizeChanged) return CloseConnections();
    if (news.lastWindowGone) m_Reporter.Report(ChannelEventCode::NoSharedWindowLeft);
    // Each press toggles, so only an odd number counts: three presses switch once, two cancel out.
    if (news.hotKeyPresses % 2 == 1) {
        m_RemoteInputSuspended = !m_RemoteInputSuspended;
        if (m_Capture) m_Capture->Control().Revoke();
    }
    for (const auto& [id, party] : m_Parties)
        party->OnNews(news);
}

}  // namespace ilumerio::sharing
