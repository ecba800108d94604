/*
 * Finds and counts calls, sessions and hosted conferences, and keeps two ready answers apart from
 * them for threads that must not wait for the call lock. Work on the set goes through an Access,
 * whose destructor calls TakeSnapshot. Changes therefore reach HasSingleActiveCall and
 * IsBeingTransferred when an Access ends, not while it is being used.
 */
#include "xEngine/calls/CallTable.h"

#include <algorithm>

#include "xEngine/calls/CallRecords.h"

namespace ilumerio {

CallRecord* CallSet::Find(const std::string& callId) {
    const auto found = Records.find(callId);
    return found == Records.end() ? nullptr : &found->second;
}

ConferenceEntry* CallSet::FindConference(const std::string& conferenceId) {
    const auto found = std::ranges::find(Conferences, conferenceId, &ConferenceEntry::ConferenceId);
    return found == Conferences.end() ? nullptr : &*found;
}

ConferenceEntry* CallSet::FindConferenceOfCall(const std::string& callId) {
    for (ConferenceEntry& conference : Conferences) {
        if (conference.FindParty(callId)) return &conference;
    }
    return nullptr;
}

void CallSet::RemoveConference(const ConferenceEntry& conference) {
    // Compares addresses, not ids: the argument must be the list's own element, since a copy of it
    // would remove nothing. The caller's reference dangles afterwards.
    Conferences.remove_if([&](const ConferenceEntry& entry) { return &entry == &conference; });
}

int CallSet::CountCalls(CollabType type, std::initializer_list<CallState> states) const {
    return static_cast<int>(std::ranges::count_if(Records, [&](const auto& item) {
        return item.second.Collab.Type == type && std::ranges::count(states, item.second.State) > 0;
    }));
}

int CallSet::CountActiveCalls() const {
    return CountCalls(CollabType::Call, {CallState::Alerting, CallState::Connected, CallState::Held});
}

bool CallSet::IsAtLimit(CollabType type) const {
    // Held calls are left out here but not in CountActiveCalls. With two held calls and one
    // ringing, that count is 3, while this one is 1 and below the limit of 2.
    return CountCalls(type, {CallState::Alerting, CallState::Connected}) >= kSessionLimit;
}

bool CallSet::HasConference(ConferenceKind kind) const {
    return std::ranges::count(Conferences, kind, &ConferenceEntry::Kind) > 0;
}

bool CallSet::IsAudioBusy() const {
    return std::ranges::any_of(Records, [](const auto& item) { return UsesSoundDevice(item.second); });
}

bool CallTable::HasSingleActiveCall() const {
    const std::lock_guard lock(m_SnapshotMutex);
    return m_SingleActiveCall;
}

bool CallTable::IsBeingTransferred(const std::string& callId) const {
    const std::lock_guard lock(m_SnapshotMutex);
    return m_BeingTransferred.contains(callId);
}

// Reads m_Calls without locking: the destructor of Access runs this before its lock member is
// released.
void CallTable::TakeSnapshot() {
    bool hasUnrecordedCall = false;
    std::set<std::string> beingTransferred;
    for (const auto& [callId, call] : m_Calls.Records) {
        if (call.Collab.Type == CollabType::Call && call.RecordingState == RecordingState::None) {
            hasUnrecordedCall = true;
        }
        if (call.TransferPending) beingTransferred.insert(callId);
    }

    const std::lock_guard lock(m_SnapshotMutex);
    // One connected, unrecorded call gives true. A second one on hold raises the count to 2 and
    // gives false, as does any hosted conference.
    m_SingleActiveCall = hasUnrecordedCall && m_Calls.CountActiveCalls() <= 1 && m_Calls.Conferences.empty();
    m_BeingTransferred = std::move(beingTransferred);
}

}  // namespace ilumerio
