/*
 * Keeps the list of hosted conferences in step with their legs. `OpenConference` fills in missing
 * ids, queues the legs and lists the conference; `PartyJoined` and `LeaveConference` then follow
 * each leg as it is answered or ends, and `CloseConference` takes the entry off the list.
 * Held-back parties wait until a first video leg has ports for the others to share. Legs are
 * started by posted events, not by direct calls.
 */
#include "xEngine/calls/steps/ConferenceLegs.h"

#include <algorithm>

#include "sharing/DesktopShareController.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xUtil/Log.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

constexpr char kJoined[] = "joined";
constexpr char kLeft[] = "left";

void StartHeldBackLegs(const CallContext& context, ConferenceEntry& conference) {
    for (ConferenceParty& party : conference.Parties) {
        // The flag is cleared as it is tested, so no party is started twice. With flags false,
        // true, true, two legs are queued, and a second pass queues none.
        if (!std::exchange(party.HeldBack, false)) continue;
        context.Post(ConferenceEvent(ConferenceOperation::StartLeg, conference, party));
    }
}

void LastPartyLeft(const CallContext& context, CallSet& calls, const ConferenceEntry& conference,
                   const std::string& callId) {
    // The notices come before the close, because `conference` refers to the list entry that
    // `CloseConference` removes.
    if (conference.Kind != ConferenceKind::AppShare) context.Show(UIHelperMessage({}, UIHelperMode::DropVideoPath));
    context.Show(ConferenceNotice(SessionCode::ConferenceEnded, conference, callId));
    CloseConference(context, calls, conference);
}

}  // namespace

SessionEvent ConferenceNotice(SessionCode code, ConferenceKind kind) {
    SessionEvent notice(code, {});
    notice.ConfSession = kind;
    return notice;
}

SessionEvent ConferenceNotice(SessionCode code, const ConferenceEntry& conference, const std::string& callId) {
    SessionEvent notice = ConferenceNotice(code, conference.Kind);
    notice.CallId = callId;
    notice.ConferenceId = conference.ConferenceId;
    notice.Service = conference.Request.Type;
    notice.Share.DesktopShare = conference.Request.DesktopShare;
    notice.PartyStatus = code == SessionCode::PartyJoined ? kJoined : code == SessionCode::PartyLeft ? kLeft : "";
    return notice;
}

StartedConference OpenConference(const CallContext& context, CallSet& calls, ConferenceEntry conference) {
    // Ids that the caller has already chosen are kept, so a conference built around existing calls
    // still matches their records.
    if (conference.ConferenceId.empty()) conference.ConferenceId = MakeUniqueId();
    StartedConference started{conference.ConferenceId};
    for (ConferenceParty& party : conference.Parties) {
        if (party.CallId.empty()) party.CallId = MakeUniqueId();
        started.CallIds[party.SipId] = party.CallId;
        // A joined party already has a call, so only its audio is connected. One that is held back
        // gets an id now but no leg until later.
        if (party.Joined) {
            context.Post(CallActionEvent(CallActionCode::JoinCalls, party.CallId));
        } else if (!party.HeldBack) {
            context.Post(ConferenceEvent(ConferenceOperation::StartLeg, conference, party));
        }
    }

    // Without a party nothing would ever end it, and it would keep every caller out.
    if (!conference.Parties.empty()) calls.Conferences.push_back(std::move(conference));
    return started;
}

void JoinCalls(const CallContext& context, CallSet& calls, const CallRecord& first, const CallRecord& second) {
    ConferenceEntry conference{ConferenceKind::Audio};
    // The map orders the parties by call id, not by argument: with `first` as `b2` and `second` as
    // `a1`, the party of `a1` is listed first.
    const std::map<std::string, std::string> parties = {{first.CallId, first.RemoteSipId},
                                                        {second.CallId, second.RemoteSipId}};
    for (const auto& [callId, sipId] : parties) {
        conference.Parties.push_back({.SipId = sipId, .CallId = callId, .Joined = true});
    }
    context.Show(ConferenceUpdateMessage(OpenConference(context, calls, std::move(conference)).ConferenceId, parties));
}

void ShareVideoLeg(const CallContext& context, CallSet& calls, ConferenceEntry& conference, CallRecord& leg) {
    // The tunnel passes what leaves one local port to one destination, so legs that share the port and the channel
    // bound to it can only part at the relay, by the headers that name their peers.
    if (leg.P2P.VTunnel) leg.P2P.ViaRelayServer = true;
    // Later legs copy the port, address and media key of the first. If that leg has left the
    // table, the lookup fails and this leg takes over as the one to copy.
    if (const CallRecord* first = calls.Find(conference.VideoLegCallId)) {
        leg.V.LocalPort = first->V.LocalPort;
        leg.P2P.VAddress = first->P2P.VAddress;
        leg.P2P.VPort = first->P2P.VPort;
        leg.P2P.MediaKey = first->P2P.MediaKey;
        return;
    }
    conference.VideoLegCallId = leg.CallId;
    // From here on there is a port to share, so the waiting parties can be called.
    StartHeldBackLegs(context, conference);
}

void PartyJoined(const CallContext& context, ConferenceEntry& conference, CallRecord& leg) {
    // The leg must belong to this conference, since the result is used without a check.
    ConferenceParty& party = *conference.FindParty(leg.CallId);
    Log(LogModule::Engine, "Found callID %s in conference %s. First callID = %s.", leg.CallId, conference.ConferenceId,
        conference.Parties.front().CallId);
    party.Joined = true;
    StopTone(context, conference.ConferenceId);

    if (conference.Kind == ConferenceKind::Audio) {
        context.Show(ConferenceNotice(SessionCode::PartyJoined, conference, leg.CallId));
    } else if (conference.Kind == ConferenceKind::Video) {
        context.Show(BuddyDataEvent({}, kJoined, "VideoConference", party.SipId));
        // A video conference is reported twice: to the UI under a fixed name, and to the engine's
        // queue under the conference id.
        context.Post(BuddyDataEvent({}, kJoined, conference.ConferenceId, party.SipId));
    } else {
        context.Show(BuddyDataEvent({}, kJoined, leg.Collab.DesktopShare ? "DeskShare" : "AppShare", party.SipId));
    }
    if (conference.MuteOnJoin) SetMuted(context, leg, true);
}

void LeaveConference(const CallContext& context, CallSet& calls, const std::string& callId) {
    ConferenceEntry* conference = calls.FindConferenceOfCall(callId);
    if (!conference) return;
    // Copied because the party it is read from is removed on the next line, while the notices
    // below still need it.
    const std::string sipId = conference->FindParty(callId)->SipId;
    conference->RemoveParty(callId);
    if (conference->Parties.empty()) return LastPartyLeft(context, calls, *conference, callId);

    if (conference->Kind != ConferenceKind::AppShare) context.Show(UIHelperMessage(sipId, UIHelperMode::DropVideoPath));
    context.Show(ConferenceNotice(SessionCode::PartyLeft, *conference, callId));
    if (conference->Kind == ConferenceKind::Video) {
        context.Post(BuddyDataEvent({}, kLeft, conference->ConferenceId, sipId));
        // Held-back parties are normally released when another leg gets its ports. If only they
        // remain, no such leg is left. With A being called and B and C held back, A's failure
        // starts both here.
        if (std::ranges::all_of(conference->Parties, &ConferenceParty::HeldBack))
            StartHeldBackLegs(context, *conference);
    }
}

ConferenceEntry CloseConference(const CallContext& context, CallSet& calls, const ConferenceEntry& conference) {
    // The argument may be the list entry itself, which the removal destroys. Everything after it
    // works on this copy.
    ConferenceEntry closed = conference;
    calls.RemoveConference(conference);
    StopTone(context, closed.ConferenceId);
    if (const auto sharing = context.components.sharing.Get(); sharing && closed.Kind == ConferenceKind::AppShare) {
        // The share of a hosted conference runs under the conference id rather than that of a
        // single call, so it is stopped here and not with one leg.
        sharing->StopSession(closed.ConferenceId, 0, false);
    }
    // Each of its calls gives back its own busy reference as it ends, and a call beside it keeps the user busy.
    return closed;
}

}  // namespace ilumerio
