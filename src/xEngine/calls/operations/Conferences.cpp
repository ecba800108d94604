/*
 * Hosts conferences of the audio, video and application sharing kinds, and joins two existing
 * calls into one. A conference is first built as an entry with its parties and then opened through
 * HostConference; its legs are placed one by one when StartLeg events reach EngineConfPartyAction.
 * A leg is an ordinary call record, tied to its party by the call id. Entries and records share
 * the call lock, and the methods that change them finish with UpdateAllowFeature, except for
 * muting.
 */
#include <algorithm>

#include "sharing/DesktopShareController.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/steps/Answering.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/Offering.h"
#include "xEngine/messages/Notices.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"

namespace ilumerio {
namespace {

ConferenceEntry NewConference(ConferenceKind kind, const std::vector<std::string>& parties) {
    ConferenceEntry conference{kind};
    for (const std::string& sipId : parties) {
        conference.Parties.push_back({sipId});
    }
    return conference;
}

/// The one video port of all legs must have a public address if any party needs that, so those parties go first.
void HoldBackDirectParties(const CallContext& context, ConferenceEntry& conference) {
    const auto isRelayed = [&](const ConferenceParty& party) { return IsOutOfPrivateReach(context, party.SipId); };
    // If no party needs a relay, the order does not matter and nobody is held back. With one
    // relayed and two direct parties, the two direct ones get HeldBack.
    if (std::ranges::none_of(conference.Parties, isRelayed)) return;
    for (ConferenceParty& party : conference.Parties) {
        party.HeldBack = !isRelayed(party);
    }
}

// Builds the call record from what the entry stored when the conference was set up, so Request or
// Layout must be filled in before the first leg starts. An audio leg passes no layout.
CallRecord RecordOfLeg(const ConferenceEntry& conference, const ConferenceParty& party) {
    if (conference.Kind == ConferenceKind::AppShare)
        return RecordOfSession(party.SipId, party.CallId, conference.Request);
    if (conference.Kind == ConferenceKind::Video) return RecordOfCall(party.SipId, party.CallId, conference.Layout);
    return RecordOfCall(party.SipId, party.CallId, std::nullopt);
}

void StartLeg(const CallContext& context, CallSet& calls, const std::string& callId) {
    ConferenceEntry* conference = calls.FindConferenceOfCall(callId);
    // The event may arrive after the conference has closed, and then no leg is placed. If the leg
    // cannot be started, its party leaves the conference at once. FindParty needs no null check,
    // because the conference was found by this same call id.
    if (conference && !StartOutgoing(context, calls, RecordOfLeg(*conference, *conference->FindParty(callId)))) {
        LeaveConference(context, calls, callId);
    }
}

/// The last in the order of the call ids; null when there is none.
CallRecord* FindAudioCall(CallSet& calls, CallState state) {
    CallRecord* found = nullptr;
    for (auto& [callId, call] : calls.Records) {
        if (IsAudioCall(call) && call.State == state) found = &call;
    }
    return found;
}

}  // namespace

StartedConference xEngine::StartConference(const std::vector<std::string>& parties, ConferenceKind kind,
                                           WindowHandle window, bool autoEngage) {
    ConferenceEntry conference = NewConference(kind, parties);
    if (kind == ConferenceKind::Video) {
        conference.Layout = MakeConferenceLayout(window, GetOwnSipId(), parties);
        conference.LegPrefix = autoEngage;
        // This has to come before HostConference, which opens the conference from a finished
        // entry.
        HoldBackDirectParties(m_CallContext, conference);
    }
    return HostConference(std::move(conference));
}

StartedConference xEngine::StartAppShareConference(const std::vector<std::string>& parties,
                                                   const SessionRequest& request) {
    ConferenceEntry conference = NewConference(ConferenceKind::AppShare, parties);
    conference.Request = request;
    return HostConference(std::move(conference));
}

// Makes an audio conference out of a running call and a new party. The lock is held throughout,
// and HostConference takes it once more, so it must allow the same thread to take it twice.
void xEngine::AddPartyToCall(ConferenceParty current, ConferenceParty added, const std::string& conferenceId) {
    const auto calls = m_Calls.Lock();
    // A conference whose other parties have gone still holds the call. It goes, or it would outlive the new one and
    // refuse every call after it.
    if (const ConferenceEntry* alone = calls->FindConferenceOfCall(current.CallId);
        alone && alone->Kind == ConferenceKind::Audio && alone->Parties.size() == 1) {
        calls->RemoveConference(*alone);
    }
    ConferenceEntry conference{ConferenceKind::Audio, conferenceId};
    // The first party's call is already up, so it counts as joined from the start; otherwise
    // MuteConference would pass it by.
    current.Joined = true;
    // If that call has ended in the meantime, the conference opens with the added party alone.
    if (calls->Find(current.CallId)) conference.Parties.push_back(std::move(current));
    conference.Parties.push_back(std::move(added));
    HostConference(std::move(conference));
}

StartedConference xEngine::HostConference(ConferenceEntry conference) {
    // The lock taken here lasts only for this statement. The entry is moved in, so what callers
    // need afterwards has to come from the returned value.
    StartedConference started = OpenConference(m_CallContext, *m_Calls.Lock(), std::move(conference));
    UpdateAllowFeature();
    return started;
}

void xEngine::EngineConfPartyAction(const ConferenceEvent& event) {
    const auto calls = m_Calls.Lock();
    if (event.Operation == ConferenceOperation::StartLeg) {
        StartLeg(m_CallContext, *calls, event.CallId);
    } else if (CallRecord* leg = calls->Find(event.CallId)) {
        // Any operation other than StartLeg ends the leg. A party without a call record is
        // skipped, since there is nothing to end.
        EndLeg(m_CallContext, *calls, *leg, event.ConferenceId, false);
    }
    UpdateAllowFeature();
}

// Answers a ringing audio call straight into a conference with the connected one, without holding
// either of them.
void xEngine::MergeCall(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    CallRecord* waiting = calls->Find(callId);
    // The connected call is looked up before the answer, or the call just answered could be found
    // in its place.
    const CallRecord* connected = FindAudioCall(*calls, CallState::Connected);
    if (waiting && connected && IsAudioCall(*waiting) && IsRinging(*waiting)) {
        AnswerCall(m_CallContext, *waiting);
        JoinCalls(m_CallContext, *calls, *waiting, *connected);
    }
    UpdateAllowFeature();
}

// Only starts the joining of a held and a connected call. The peer of the held call must first
// confirm the resume; then OnResumeConfirmed joins the two, while OnResumeRefused drops the link
// and lets the connected call speak again.
void xEngine::LinkCalls() {
    const auto calls = m_Calls.Lock();
    CallRecord* held = FindAudioCall(*calls, CallState::Held);
    const CallRecord* connected = FindAudioCall(*calls, CallState::Connected);
    if (const auto stack = m_Components.sipStack.Get(); stack && held && connected) {
        // The link must be stored before Unhold, because the report that answers the resume looks
        // for it.
        held->LinkedCallId = connected->CallId;
        Post<CallActionEvent>(CallActionCode::HoldChannel, connected->CallId);
        stack->Unhold(held->CallId);
    }
    UpdateAllowFeature();
}

void xEngine::MuteConference(const std::string& conferenceId, bool mute) {
    const auto calls = m_Calls.Lock();
    ConferenceEntry* conference = calls->FindConference(conferenceId);
    if (!conference) return;

    // The flag is kept for parties that join later; the loop mutes only those already in. With two
    // of three parties joined, two legs change now.
    conference->MuteOnJoin = mute;
    for (const ConferenceParty& party : conference->Parties) {
        if (CallRecord* leg = calls->Find(party.CallId); leg && party.Joined) SetMuted(m_CallContext, *leg, mute);
    }
}

void xEngine::AddAppToConference(const std::string& conferenceId, WindowHandle window) {
    // The lock covers only this check and is released before the sharing component is called.
    if (!m_Calls.Lock()->FindConference(conferenceId)) return;
    if (const auto sharing = m_Components.sharing.Get()) sharing->AddSharedWindow(conferenceId, window);
}

void xEngine::RemoveAppFromConference(const std::string& conferenceId, WindowHandle window) {
    if (!m_Calls.Lock()->FindConference(conferenceId)) return;
    if (const auto sharing = m_Components.sharing.Get()) sharing->RemoveSharedWindow(conferenceId, window);
}

void xEngine::EndConference(const std::string& conferenceId) {
    const auto calls = m_Calls.Lock();
    if (const ConferenceEntry* conference = calls->FindConference(conferenceId)) {
        // CloseConference returns the entry by value, and the loop uses that copy, because the
        // entry in the locked set must not be relied on after closing.
        const ConferenceEntry closed = CloseConference(m_CallContext, *calls, *conference);
        for (const ConferenceParty& party : closed.Parties) {
            // The legs end later, each by its own event in EngineConfPartyAction, and not within
            // this call.
            Post<ConferenceEvent>(ConferenceOperation::EndLeg, closed, party);
        }
    }
    UpdateAllowFeature();
}

// Unlike EndConference, this ends the legs at once under the lock and then shows the notice
// itself. The result tells whether there was such a conference.
bool xEngine::EndSharingConference(const std::string& conferenceId) {
    const auto calls = m_Calls.Lock();
    const ConferenceEntry* conference = calls->FindConference(conferenceId);
    if (!conference) return false;

    const ConferenceEntry closed = CloseConference(m_CallContext, *calls, *conference);
    for (const ConferenceParty& party : closed.Parties) {
        if (CallRecord* leg = calls->Find(party.CallId)) EndLeg(m_CallContext, *calls, *leg, conferenceId, true);
    }
    m_CallContext.Show(ConferenceNotice(SessionCode::ConferenceEnded, closed));
    UpdateAllowFeature();
    return true;
}

void xEngine::EngineSyncVideoConference(const BuddyDataEvent& event) {
    const auto calls = m_Calls.Lock();
    // TypeInfo carries the conference id in this event. An unknown id sends nothing.
    const ConferenceEntry* conference = calls->FindConference(event.TypeInfo);
    const auto stack = m_Components.sipStack.Get();
    if (!conference || !stack) return;

    const std::string notice = SynchronizationNotice("VideoConference", event.Action, event.Data);
    // The message goes to all parties in the entry, whether they have joined or not.
    for (const ConferenceParty& party : conference->Parties) {
        stack->SendIM(party.SipId, notice, false, kSynchronizationContentType);
    }
}

}  // namespace ilumerio
