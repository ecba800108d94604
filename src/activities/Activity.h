#pragma once

#include <atomic>
#include <string>

#include "model/ChannelEventSink.h"
#include "network/rudp/RudpConnection.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// What every activity is given.
struct ActivitySession {
    std::string callId;
    ChannelEventSink& sink;
    RudpSettings connection;
};

/// One end of a transfer, album share or stream: a connection, and the thread that works it.
/// A subclass calls `StopAndJoin` in its destructor too.
class Activity : public Thread {
public:
    explicit Activity(const ActivitySession& session)
        : m_Connection(session.connection), m_CallId(session.callId), m_Sink(session.sink) {}

    /// Bytes so far; -1 for an activity that has no such measure. Any thread may call.
    virtual int64_t Progress() const { return -1; }

    /// Whether it failed because there was no room for what it received. Any thread may call.
    virtual bool DiskFull() const { return false; }

    /// Nothing is reported afterwards.
    void Stop() override;

    /// Returns whether the thread had done all its work by the time it ended, reported or not. The session's end can
    /// overtake that report: the receiver of a file ends the session as soon as it has told the sender it has it all.
    bool StopAndJoin();

protected:
    void Report(ChannelEventCode code) const { Report(m_CallId, code); }
    void Report(const std::string& channel, ChannelEventCode code) const;

    /// Reports a broken connection, unless the peer closed it on purpose.
    void ReportLoss(ChannelEventCode code) const;

    /// At most once a second.
    void ReportProgress();

    const std::string& CallId() const { return m_CallId; }

    RudpConnection m_Connection;

private:
    const std::string m_CallId;
    ChannelEventSink& m_Sink;
    uint64_t m_LastProgressSecond = 0;

    /// Asked only once the thread has been joined, so that it may read what the thread wrote without a lock.
    virtual bool Completed() const { return false; }
};

}  // namespace ilumerio
