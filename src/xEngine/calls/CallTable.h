#pragma once

#include <initializer_list>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "model/CallRecord.h"
#include "xEngine/calls/Conference.h"
#include "xUtil/sync/CriticalSection.h"

namespace ilumerio {

/// The most calls, or sessions of one kind, that may be in progress at once.
inline constexpr int kSessionLimit = 2;

/// Every call, session and hosted conference. Pointers into it hold until their item is removed.
struct CallSet {
    std::map<std::string, CallRecord> Records;  ///< By call id.
    std::list<ConferenceEntry> Conferences;

    CallRecord* Find(const std::string& callId);
    ConferenceEntry* FindConference(const std::string& conferenceId);
    ConferenceEntry* FindConferenceOfCall(const std::string& callId);
    void RemoveConference(const ConferenceEntry& conference);

    int CountCalls(CollabType type, std::initializer_list<CallState> states) const;

    /// The plain calls that ring, run or are held.
    int CountActiveCalls() const;

    /// Whether as many of this kind ring or run as may. Held ones do not count.
    bool IsAtLimit(CollabType type) const;
    bool HasConference(ConferenceKind kind) const;

    /// Whether any call or session uses the sound device.
    bool IsAudioBusy() const;
};

/// The engine's `CallSet` behind the call lock, which is recursive and may be held while calling the components.
class CallTable {
public:
    /// Holds the lock for as long as it lives.
    class [[nodiscard]] Access {
    public:
        explicit Access(CallTable& table) : m_Table(table), m_Lock(table.m_Lock) {}
        ~Access() { m_Table.TakeSnapshot(); }

        CallSet* operator->() const { return &m_Table.m_Calls; }
        CallSet& operator*() const { return m_Table.m_Calls; }

    private:
        CallTable& m_Table;
        AutoLock m_Lock;
    };

    Access Lock() { return Access(*this); }

    /// Forgets everything, telling nobody.
    void Clear() { *Lock() = {}; }

    // The SIP stack asks these under its own locks, which come after the call lock. They answer from a snapshot.

    /// One plain call that is not being recorded, and no conference.
    bool HasSingleActiveCall() const;
    bool IsBeingTransferred(const std::string& callId) const;

private:
    void TakeSnapshot();

    CriticalSection m_Lock;
    CallSet m_Calls;

    mutable std::mutex m_SnapshotMutex;  ///< A leaf.
    bool m_SingleActiveCall = false;
    std::set<std::string> m_BeingTransferred;
};

}  // namespace ilumerio
