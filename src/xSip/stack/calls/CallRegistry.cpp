/*
 * Holds the calls by Call-ID and fills in the media that their offers and answers are built from.
 * A call is made by NewSipCall or NewIncomingCall, gets our addresses and ports from OfferCall,
 * OfferSession or Answer, and is stored by Add under the Call-ID it then carries. An offer may be
 * parsed ahead by ScreenOffer, whose result NewIncomingCall takes over when the same text arrives.
 * Ending a call's transactions and removing its entry are separate steps.
 */
#include "xSip/stack/calls/CallRegistry.h"

#include <utility>

#include "xSip/message/SharedLines.h"
#include "xSip/message/sdp/Codec.h"
#include "xSip/stack/documents/SdpReader.h"
#include "xSip/transaction/InviteServerTransaction.h"
#include "xUtil/crypto/Wipe.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio::sip_stack {
namespace {

CodecId CodecOf(CollabType kind) {
    switch (kind) {
    case CollabType::AppShare:
        return CodecId::AppShare;
    case CollabType::FileTransfer:
        return CodecId::FileTransfer;
    case CollabType::DesktopShare:
        return CodecId::DesktopShare;
    case CollabType::AudioStream:
        return CodecId::AudioStream;
    case CollabType::VideoStream:
        return CodecId::VideoStream;
    case CollabType::AlbumShare:
        return CodecId::AlbumShare;
    case CollabType::Call:
        // A plain call has no collaboration medium, and so no codec for one.
        break;
    }
    return CodecId::None;
}

Codec CodecsOf(const SipStackConfig& account) {
    return {account.audioCodecs, account.videoCodecs};
}

// An empty address or a port of 0 leaves what is there. Whether the medium is in use is not
// touched, unlike in Enable.
void Move(SdpMedia& medium, const LocalStream& stream) {
    if (!stream.address.empty()) medium.LocalAddress = stream.address;
    if (stream.port > 0) medium.LocalPort = stream.port;
}

}  // namespace

SessionDescription Describe(const SipCall& call) {
    return {.Audio = call.audio,
            .Video = call.video,
            .Collab = call.collab,
            .RemoteSipId = call.remoteParty,
            .Parties = call.conferenceAttributes,
            .AudioConference = call.audioConference,
            .AutoEngage = call.autoEngage};
}

// Codecs and address come from the main account, even for a call that is later marked for the
// dial-out one. The Call-ID is left for the caller to set before Add.
Call CallRegistry::NewSipCall(const std::string& remoteParty, bool outgoing) const {
    const Codec codecs = CodecsOf(m_Core.config);
    Call call;
    call.audio = NewMedium(codecs.FirstAudioCodecId());
    call.video = NewMedium(codecs.FirstVideoCodecId());
    call.collab = NewMedium(CodecId::None);
    call.collab.Mode = ShareMode::ViewOnly;
    call.remoteParty = remoteParty;
    call.outgoing = outgoing;
    return call;
}

Call* CallRegistry::Add(Call&& call) {
    // A Call-ID that is already present keeps its old call, and the caller gets null with its own
    // call unmoved.
    const auto [entry, isNew] = m_Calls.try_emplace(call.callId, std::move(call));
    return isNew ? &entry->second : nullptr;
}

Call* CallRegistry::Find(const std::string& callId) {
    const auto found = m_Calls.find(callId);
    return found == m_Calls.end() ? nullptr : &found->second;
}

Call* CallRegistry::FindWithDialog(const std::string& callId) {
    Call* call = Find(callId);
    return call && call->dialog ? call : nullptr;
}

// In a request from the far end, To carries our tag and From carries theirs. With our tag A and
// theirs B, To A and From B match; the reverse matches only with eitherOrder.
Call* CallRegistry::FindDialogOf(const SipMessage& request, bool eitherOrder) {
    Call* call = FindWithDialog(request.CallId());
    if (!call) return nullptr;
    const SipDialog& dialog = *call->dialog;
    const bool inDialog = (dialog.localTag == request.ToTag() && dialog.remoteTag == request.FromTag()) ||
                          (eitherOrder && dialog.localTag == request.FromTag() && dialog.remoteTag == request.ToTag());
    return inDialog ? call : nullptr;
}

// Walks through the calls, since they are indexed by Call-ID only.
Call* CallRegistry::FindByTransactionId(const std::string& transactionId) {
    for (auto& [callId, call] : m_Calls) {
        if (call.transactionId == transactionId) return &call;
    }
    return nullptr;
}

void CallRegistry::Remove(const std::string& callId) {
    const auto found = m_Calls.find(callId);
    if (found == m_Calls.end()) return;
    // Before the erase, since the timer is named by a field of the entry.
    m_Core.timers.Stop(found->second.noAnswer);
    m_Calls.erase(found);
}

void CallRegistry::StopAnswering(const std::string& callId) {
    // By the Call-ID's index, since the tables may hold thousands of other transactions. Copies of an INVITE that we
    // accepted are still absorbed.
    const auto any = [](const InviteServerTransaction&) { return true; };
    while (const auto* answer = m_Core.transactions.FindByCallId<InviteServerTransaction>(callId, any)) {
        // Noted before the removal, which takes away the message that repeats are compared with.
        if (answer->IsAccepted()) m_Core.acceptedInvites.Add(answer->Message(), answer->AbsorbsUntil());
        m_Core.transactions.Remove(answer->Id());
    }
    // Nor is a change of ours that waits for its answer cancelled, or reported, once the call is over.
    const auto change = [](const InviteClientTransaction& open) { return open.Change() != InviteChange::None; };
    // The INVITE that began the call carries no change and is left here; EndTransactions removes
    // it by its own id.
    while (const auto* ours = m_Core.transactions.FindByCallId<InviteClientTransaction>(callId, change))
        m_Core.transactions.Remove(ours->Id());
}

void CallRegistry::EndTransactions(const SipCall& call) {
    StopAnswering(call.callId);
    m_Core.transactions.Remove(call.transactionId);
}

// Looks for either of two kinds, as a hold and a resume exclude each other. A completed change no
// longer counts, so null means that a new one may start as far as these two kinds go.
InviteClientTransaction* CallRegistry::FindChange(const std::string& callId, InviteChange one,
                                                  InviteChange other) const {
    return m_Core.transactions.FindByCallId<InviteClientTransaction>(callId, [&](const InviteClientTransaction& open) {
        return !open.IsCompleted() && (open.Change() == one || open.Change() == other);
    });
}

void CallRegistry::ReportStatus(const std::string& callId, CallStatusCode status,
                                std::optional<SessionDescription> description) {
    m_Core.Report(&StackCallback::OnCallStatus, callId, status, std::move(description));
}

void CallRegistry::NotePeerReceives(SipCall& call, bool receives) {
    // Reports only a change: the first hold by the far end gives PeerHeld, and a repeated one
    // gives nothing.
    if (std::exchange(call.peerReceives, receives) == receives) return;
    ReportStatus(call.callId, receives ? CallStatusCode::PeerResumed : CallStatusCode::PeerHeld);
}

// The account is chosen by the call's useDialoutConfig, which must therefore be set before
// parsing.
bool CallRegistry::ParseSDP(std::string_view sdp, SipCall& call) const {
    return sip_stack::ParseSDP(sdp, AccountOf(call), m_Core.videoFormats, call);
}

// Reads the offer as one for the dial-out account, before the caller is known. An unusable result
// is held too, so that NewIncomingCall need not parse the text again to learn the same.
bool CallRegistry::ScreenOffer(std::string_view sdp) {
    ScreenedOffer& screened = m_Screened;
    screened.held = true;
    screened.sdp.assign(sdp);
    screened.call = NewSipCall({}, false);
    screened.call.useDialoutConfig = true;
    screened.usable = ParseSDP(sdp, screened.call);
    return screened.usable;
}

Call CallRegistry::NewIncomingCall(const std::string& remoteParty, bool dialout, std::string_view sdp, bool& usable) {
    // Only the very same text for the dial-out account may reuse the result, since another account
    // could read it differently.
    const bool screened = m_Screened.held && dialout && m_Screened.sdp == sdp;
    // A call is large: one that is read afresh is made in place, and the screen's is moved into an empty one, which
    // costs the least of the ways tried.
    Call call = screened ? Call{} : NewSipCall(remoteParty, false);
    if (screened) {
        // Assigns only the SipCall part; what Call adds stays as newly made. The remote party was
        // empty at screening and is filled in next.
        static_cast<SipCall&>(call) = std::move(m_Screened.call);
        call.remoteParty = remoteParty;
        usable = m_Screened.usable;
        // A moved key may leave its characters in the room of the one it came from.
        DropScreenedOffer();
    } else {
        call.useDialoutConfig = dialout;
        usable = ParseSDP(sdp, call);
    }
    return call;
}

// Switches the medium on. An empty address gives the configured one, but the port is taken as it
// is, even 0, so callers for whom a port is optional check it first.
void CallRegistry::Enable(SdpMedia& medium, const LocalStream& stream) const {
    medium.MediaValid = true;
    medium.LocalAddress = stream.address.empty() ? m_Core.config.localAddress : stream.address;
    medium.LocalPort = stream.port;
}

void CallRegistry::ResetVideo(SipCall& call) const {
    // Replaces the whole medium, so the far end's address and any keys go with it.
    call.video = NewMedium(CodecsOf(m_Core.config).FirstVideoCodecId());
}

void CallRegistry::OfferCall(SipCall& call, const LocalMedia& media, const std::string& conferenceAttributes) const {
    if (media.first.port > 0) Enable(call.audio, media.first);
    if (media.second.port > 0) Enable(call.video, media.second);
    call.conferenceAttributes = conferenceAttributes;
    // Only a conference without video: attributes with a video port of 0 give true, and with a
    // video port of 5000 false.
    call.audioConference = media.second.port <= 0 && !conferenceAttributes.empty();
}

// Here the first stream is the collaboration and the second its optional audio, whereas OfferCall
// takes audio first and video second.
void CallRegistry::OfferSession(SipCall& call, const LocalMedia& media, const CollaborationOffer& offer) const {
    Enable(call.collab, media.first);
    if (media.second.port > 0) Enable(call.audio, media.second);
    call.collab.Kind = offer.kind;
    call.collab.CodecId = CodecOf(offer.kind);
    call.collab.Mode = offer.control;
    call.collab.FileName = offer.fileName;
    call.collab.FileSize = offer.size;
}

// Outside a collaboration, streams are only moved, so video that was not offered is not switched
// on by our answer.
void CallRegistry::Answer(SipCall& call, const LocalMedia& media) const {
    if (call.collab.MediaValid) {
        Move(call.collab, media.first);
        if (media.second.port > 0) Enable(call.audio, media.second);
    } else {
        Move(call.audio, media.first);
        Move(call.video, media.second);
    }
}

// Keys are made only for audio and video calls through an OCS dial-out account. Local ports must
// be set first, since a medium without one gets no key. True means that the call is of this kind,
// even if no medium received a key.
bool CallRegistry::MakeKeys(SipCall& call) const {
    if (!call.useDialoutConfig || !IsOcs(m_Core.dialoutConfig) || call.collab.MediaValid) return false;
    for (SdpMedia* medium : {&call.audio, &call.video}) {
        if (medium->MediaValid && medium->LocalPort > 0) {
            medium->LocalCrypto = {.Enabled = true, .Suite = "AES_CM_128_HMAC_SHA1_80", .Key = MakeSrtpInlineKey()};
        }
    }
    return true;
}

// Clears the text as well as the parsed keys, since the SDP holds the far end's key in its own
// lines.
void CallRegistry::DropScreenedOffer() {
    m_Screened.held = false;
    Wipe(m_Screened.sdp);
    for (SdpMedia* medium : {&m_Screened.call.audio, &m_Screened.call.video, &m_Screened.call.collab}) {
        Wipe(medium->RemoteCrypto.Key);
        Wipe(medium->LocalCrypto.Key);
    }
}

SdpMedia CallRegistry::NewMedium(CodecId codec) const {
    // The far end's port starts at -1, apart from 0, by which an offer takes a stream away.
    return {.Port = -1, .CodecId = codec, .LocalAddress = m_Core.config.localAddress};
}

}  // namespace ilumerio::sip_stack
