/*
 * Maps each session key to at most one sharing side and one viewer, held in two separate maps. A
 * start call first settles which role this side plays from the direction of the call, then creates
 * or extends that role's object under the one mutex. The window calls reach sharing sides only,
 * and do nothing when the key has none. A stop looks in both maps, and its steps are guarded so
 * that an exception from one does not keep the others from running.
 */
#include "sharing/DesktopShareController.h"

#include <functional>

#include "sharing/server/SharedWindowSet.h"
#include "sharing/viewer/DesktopViewer.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

using sharing::DesktopViewer;
using sharing::SharedWindowSet;

/// A stop goes on with its next step whatever one step throws, and the engine's thread goes on too.
void Guarded(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        Log(LogModule::Engine, "DesktopShareController -- stopping %s failed: %s", what, error.what());
    }
}

// The same channel number lands in a different field by role: the viewer takes it as its own id,
// while the sharing side takes it as the id of its peer.
RudpSettings SettingsOf(const CallRecord& call, bool viewing) {
    RudpSettings settings = RudpSettings::ForSession(call, RudpPayloadType::Sharing);
    (viewing ? settings.localId : settings.peerId) = static_cast<uint32_t>(call.A.Channel);
    if (!viewing && !settings.prefix.empty()) settings.rtpHeader = false;
    return settings;
}

class Controller final : public DesktopShareController {
public:
    Controller(ChannelEventSink& sink, std::string displayName) : m_Sink(sink), m_DisplayName(std::move(displayName)) {}

    // Both calls pass false, so that the sessions end without reports. The sink is still valid
    // here, since it must outlive the controller.
    ~Controller() override {
        for (const auto& [key, set] : m_Shares)
            Guarded("a sharing side", [&] { set->Stop(false); });
        for (const auto& [key, viewer] : m_Viewers)
            Guarded("a viewer", [&] { viewer->Close(false); });
    }

    // An application is offered by the side that calls, while a desktop is asked for by the side that views it.
    void StartAppShareSession(const std::string& key, const CallRecord& call) override {
        Start(key, call, call.Incoming, call.Collab.DesktopShare);
    }

    void StartDesktopShareSession(const std::string& key, const CallRecord& call) override {
        Start(key, call, !call.Incoming, true);
    }

    void StopSession(const std::string& key, int32_t partyId, bool keepReporting) override {
        const std::lock_guard lock(m_Mutex);
        // The raw pointer stays valid while the mutex is held, because entries are erased only
        // under it.
        if (SharedWindowSet* set = FindShare(key)) {
            Guarded("the sharing side", [&] {
                partyId == 0 ? set->Stop(keepReporting) : set->RemoveParty(static_cast<uint32_t>(partyId));
            });
            // Stopping one party keeps the set for the others; once the last has gone, the set
            // goes too, and a later start under this key makes a new one.
            if (partyId == 0 || !set->HasParties()) m_Shares.erase(key);
        }
        // Taking the entry out first means that the key is free even if closing throws. The party
        // id plays no part for a viewer.
        if (const auto viewer = m_Viewers.extract(key)) {
            Guarded("the viewer", [&] { viewer.mapped()->Close(keepReporting); });
        }
    }

    void AddSharedWindow(const std::string& key, WindowHandle window) override {
        const std::lock_guard lock(m_Mutex);
        if (SharedWindowSet* set = FindShare(key)) set->AddSharedWindow(window);
    }

    void RemoveSharedWindow(const std::string& key, WindowHandle window) override {
        const std::lock_guard lock(m_Mutex);
        if (SharedWindowSet* set = FindShare(key)) set->RemoveSharedWindow(window);
    }

private:
    void Start(const std::string& key, const CallRecord& call, bool viewing, bool wholeDesktop) {
        const std::lock_guard lock(m_Mutex);
        viewing ? StartViewing(key, call) : StartSharing(key, call, wholeDesktop);
    }

    void StartViewing(const std::string& key, const CallRecord& call) {
        // A second start under the same key replaces the viewer, whereas a sharing side is kept
        // and gains a party. The old viewer is closed before the new one is made.
        std::shared_ptr<DesktopViewer>& viewer = m_Viewers[key];
        if (viewer) viewer->Close(false);
        viewer = std::make_shared<DesktopViewer>(SettingsOf(call, true), key, m_Sink);
        viewer->CreateWindowAndStart(call.Collab.WindowId);
    }

    void StartSharing(const std::string& key, const CallRecord& call, bool wholeDesktop) {
        std::unique_ptr<SharedWindowSet>& set = m_Shares[key];
        if (!set) set = std::make_unique<SharedWindowSet>(key, m_Sink, m_DisplayName);
        // The window comes first, or a quick viewer would be shown the whole desktop.
        const bool windowShared = !wholeDesktop && set->ReplaceSharedWindows(call.Collab.WindowId);
        // An application share whose window could not be shared may still join a set that has
        // parties. Without any, the entry made above is erased again, so that no idle set stays
        // under the key.
        if (wholeDesktop || windowShared || set->HasParties()) {
            set->AddParty(SettingsOf(call, false), call.Collab.Mode == ShareMode::FullControl);
        } else {
            m_Shares.erase(key);
        }
    }

    SharedWindowSet* FindShare(const std::string& key) const {
        const auto found = m_Shares.find(key);
        return found == m_Shares.end() ? nullptr : found->second.get();
    }

    ChannelEventSink& m_Sink;
    const std::string m_DisplayName;
    std::mutex m_Mutex;
    std::map<std::string, std::unique_ptr<SharedWindowSet>> m_Shares;
    std::map<std::string, std::shared_ptr<DesktopViewer>> m_Viewers;
};

}  // namespace

std::unique_ptr<DesktopShareController> DesktopShareController::Create(ChannelEventSink& sink,
                                                                       std::string displayName) {
    return std::make_unique<Controller>(sink, std::move(displayName));
}

}  // namespace ilumerio
