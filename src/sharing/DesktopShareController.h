#pragma once

#include <memory>
#include <string>

#include "model/CallRecord.h"
#include "model/ChannelEventSink.h"

namespace ilumerio {

/// Runs the engine's desktop and application shares. A session's key is its call id, or the conference's id when one
/// share serves several parties. Any thread may call.
class DesktopShareController {
public:
    /// The sessions report to `sink` under their key. It must outlive the controller. An empty `displayName` shares
    /// the X display of the environment.
    static std::unique_ptr<DesktopShareController> Create(ChannelEventSink& sink, std::string displayName = {});

    /// Stops every session, without reports.
    virtual ~DesktopShareController() = default;

    // These start the viewer or the sharing side, on the stream `call.A`, whose `Channel` holds the party id. The
    // viewer of an application is the side that was called (`call.Incoming`), and that of a desktop the side that
    // called. On the sharing side, a key that is running already gains a party.
    virtual void StartAppShareSession(const std::string& key, const CallRecord& call) = 0;
    virtual void StartDesktopShareSession(const std::string& key, const CallRecord& call) = 0;

    /// Stops one party of a sharing side, or with party id 0 the whole session.
    virtual void StopSession(const std::string& key, int32_t partyId, bool keepReporting) = 0;

    virtual void AddSharedWindow(const std::string& key, WindowHandle window) = 0;
    virtual void RemoveSharedWindow(const std::string& key, WindowHandle window) = 0;
};

}  // namespace ilumerio
