#include "xEngine/calls/steps/Offering.h"

#include "platform/system/Files.h"
#include "xEngine/calls/Availability.h"
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr char kAutoEngagePrefix[] = "$$";

CallRecord NewOutgoing(const std::string& sipId, const std::string& callId) {
    CallRecord call = NewCallRecord();
    call.CallId = callId.empty() ? MakeUniqueId() : callId;
    call.RemoteSipId = sipId;
    call.State = CallState::Starting;
    return call;
}

bool MayStart(const CallContext& context, CallSet& calls, const CallRecord& call) {
    if (!context.components.sipStack.Get() || calls.Find(call.CallId)) return false;
    const bool leg = calls.FindConferenceOfCall(call.CallId) != nullptr;
    if (call.Collab.IsCollab) return leg || !calls.IsAtLimit(call.Collab.Type);
    if (context.IsBuddy(call.RemoteSipId) && !context.IsReachableBuddy(call.RemoteSipId)) return false;
    return leg || MayPlaceCall(calls);
}

void MarkConferenceLeg(const CallContext& context, CallRecord& call) {
    VoiceOf(call).ConferenceLeg = true;
    if (IsAudioCall(call)) {
        call.SdpAttributes = "a=audioconf:true\r\n";
    } else if (call.HasVideo && context.IsBuddy(call.RemoteSipId)) {
        call.SdpAttributes = VideoConferenceAttributes(call.V.Layout.Parties);
    }
}

}  // namespace

CollaborationOffer OfferOf(const CallCollabInfo& collab) {
    CollaborationOffer offer{collab.Type, collab.Mode, FileNameOf(collab.Path), collab.FileSize, collab.DesktopShare};
    if (IsShare(collab.Type)) offer.size = static_cast<int32_t>(collab.WindowId);
    if (collab.Type == CollabType::AlbumShare) offer.size = static_cast<int32_t>(collab.AlbumFiles.size());
    return offer;
}

CallRecord RecordOfCall(const std::string& sipId, const std::string& callId,
                        const std::optional<VideoWindowLayout>& layout) {
    CallRecord call = NewOutgoing(sipId, callId);
    call.HasVideo = layout.has_value();
    if (layout) call.V.Layout = *layout;
    return call;
}

CallRecord RecordOfSession(const std::string& sipId, const std::string& callId, const SessionRequest& request) {
    CallRecord call = NewOutgoing(sipId, callId);
    CallCollabInfo& collab = call.Collab;
    collab.IsCollab = true;
    collab.Type = request.Type;
    if (IsShare(request.Type)) {
        CopyViewer(request, collab);
        collab.Mode = request.Mode;
        collab.DesktopShare = request.Type == CollabType::AppShare && request.DesktopShare;
        call.SessionHasVoice = request.WithVoice;
        return call;
    }
    collab.Path = request.Path;
    if (request.Type == CollabType::AlbumShare) {
        collab.AlbumFiles = request.AlbumFiles;
    } else {
        collab.FileSize = static_cast<int32_t>(FileSizeOf(request.Path));
    }
    return call;
}

bool StartOutgoing(const CallContext& context, CallSet& calls, CallRecord call) {
    if (!MayStart(context, calls, call)) return false;
    const bool leg = calls.FindConferenceOfCall(call.CallId) != nullptr;
    if (leg) MarkConferenceLeg(context, call);

    const PortOutcome ports = ChooseMediaRoute(context, call, PortDirection::Offer, PortKindOf(call));
    if (ports == PortOutcome::Failed || (ports == PortOutcome::Ready && !SendInvite(context, calls, call))) {
        context.ports.DelPort(call.CallId);
        return false;
    }

    call.State = CallState::Alerting;
    if (IsAudioCall(call) && !leg) StartCallLog(call);
    context.Enter(calls, std::move(call));
    return true;
}

bool SendInvite(const CallContext& context, CallSet& calls, CallRecord& call) {
    const auto stack = context.components.sipStack.Get();
    if (!stack) return false;

    ConferenceEntry* conference = calls.FindConferenceOfCall(call.CallId);
    if (conference && call.HasVideo) ShareVideoLeg(context, calls, *conference, call);
    if (!context.IsBuddy(call.RemoteSipId)) MarkPlainSipPeer(call);

    CallSetup setup{call.RemoteSipId, call.P2P.MediaKey, AdvertisedMedia(call, HasSecondStream(call))};
    if (call.Collab.IsCollab) return stack->InviteCollaboration(call.CallId, setup, OfferOf(call.Collab));

    if (conference && conference->LegPrefix && !setup.mediaKey.empty()) setup.mediaKey.insert(0, kAutoEngagePrefix);
    if (!stack->Invite(call.CallId, setup, call.SdpAttributes)) return false;
    if (!call.ReferringCallId.empty()) stack->SetReferringCall(call.CallId, call.ReferringCallId);
    return true;
}

}  // namespace ilumerio
