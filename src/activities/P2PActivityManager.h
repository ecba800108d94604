#pragma once

#include <memory>
#include <string>

#include "model/CallRecord.h"
#include "model/ChannelEventSink.h"
#include "model/SpeakerSettings.h"

namespace ilumerio {

/// Runs the file transfers, album shares and media streams of the engine's sessions, one for each call id.
/// Any thread may call.
class P2PActivityManager {
public:
    /// The activities report to `sink`, which must outlive the manager.
    static std::unique_ptr<P2PActivityManager> Create(ChannelEventSink& sink);

    /// Stops every activity.
    virtual ~P2PActivityManager() = default;

    virtual void SetConfiguration(const SpeakerSettings& speaker) = 0;

    /// Starts the session's sender or, when `call.Incoming`, its receiver, on the stream `call.A`.
    virtual void StartActivity(const CallRecord& call) = 0;

    /// Bytes so far; -1 when that is not known.
    virtual int64_t GetProgress(const std::string& callId) = 0;

    /// Whether the activity failed for want of room on the disk.
    virtual bool DiskFull(const std::string& callId) = 0;

    /// Waits for the activity's thread. True when the activity had done all its work, even if it had not reported it
    /// yet.
    virtual bool StopActivity(const std::string& callId) = 0;
};

}  // namespace ilumerio
