/*
 * Changes a running call by re-INVITE and answers the far end's re-INVITEs, refusing a change that
 * would cross one still open. Hold, AddVideo and RemoveVideo send through SendReInvite, and the
 * outcome returns through the handlers for challenges, hold results and added video. OnReInvite
 * answers audio at once, but parks an offer of video in the call until AnswerPendingInvite. The
 * state lives in the registry's calls and the core's transactions.
 */
#pragma once

#include "xSip/stack/calls/CallRegistry.h"

namespace ilumerio::sip_stack {

/// Re-INVITEs in both directions: holding and resuming, adding and removing video.
class CallChanges {
public:
    // Both are kept by reference and must outlive this object.
    CallChanges(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    void Hold(const std::string& callId, bool hold);
    bool AddVideo(const std::string& callId, const LocalStream& video);
    void RemoveVideo(const std::string& callId, const std::string& medium);

    void OnChallenge(const results::Challenge& challenge);
    void OnHoldResult(const results::HoldResult& result);
    void OnVideoAdded(const results::VideoAdded& answer);
    void DropVideo(const std::string& callId);

    void OnReInvite(Call& call, const SipMessage& invite);

    /// Answers the peer's offer of video: with our end of it, or with a refusal.
    void AnswerPendingInvite(const std::string& callId, const std::optional<LocalStream>& video);

private:
    InviteClientTransaction* OpenHoldChange(const std::string& callId) const;
    InviteClientTransaction* OpenVideoChange(const std::string& callId) const;
    void SendReInvite(Call& call, InviteChange change, const SipChallenge& challenge = {});
    void ReportHold(const std::string& callId, bool hold, bool done);

    void OnAudioOffer(Call& call, const SipMessage& invite);
    void OnVideoOffer(Call& call, const SipMessage& invite, const SipCall& offer);
    void AwaitVideoDecision(const SipMessage& invite, const SipCall& offer);
    void Reply(const SipMessage& invite, std::string answer);
    void RefuseCrossing(const SipMessage& invite);
    void RefuseOverlap(const SipMessage& invite);
    void KeepAnswer(const SipMessage& invite, std::string answer);
    // Parses the stored text again, so it is meaningful only while the call has a pending request.
    int PendingCSeq(const Call& call) const;

    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
