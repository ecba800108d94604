#pragma once

#include "xSip/stack/CallSetup.h"
#include "xSip/stack/core/StackCore.h"
#include "xSip/transaction/InviteClientTransaction.h"

namespace ilumerio::sip_stack {

/// A call or collaboration session, with its dialog once an answer has carried a tag.
struct Call : SipCall {
    std::optional<SipDialog> dialog;
    int challenges = 0;  ///< To the INVITE or re-INVITE in progress.
    /// The wait for the engine's answer to the peer's INVITE; stopped when the call is answered or removed.
    TimerHandle noAnswer;

    bool IsSession() const { return collab.MediaValid; }
};

/// What the engine is told of the call's media as they stand.
SessionDescription Describe(const SipCall& call);

/// The stack's calls, and what all the operations on them have in common.
class CallRegistry {
public:
    explicit CallRegistry(StackCore& core) : m_Core(core) {}

    /// Without media, and not yet in the table.
    Call NewSipCall(const std::string& remoteParty, bool outgoing) const;

    /// Null when the Call-ID is in use. A pointer to a call is valid until that call is removed.
    Call* Add(Call&& call);
    Call* Find(const std::string& callId);

    /// Null also for a call without a dialog.
    Call* FindWithDialog(const std::string& callId);

    /// The call in whose dialog `request` was sent, by its Call-ID and both tags: whoever knows only a Call-ID gets
    /// null. `eitherOrder` also takes the tags the wrong way round, as some peers send the progress of a transfer.
    Call* FindDialogOf(const SipMessage& request, bool eitherOrder = false);

    /// The call whose first INVITE that transaction carries, or carried.
    Call* FindByTransactionId(const std::string& transactionId);
    void Remove(const std::string& callId);

    /// Our final answers of the call that still wait for their ACKs are not repeated into a dialog that has ended, and
    /// our changes of the call that wait for their answers are dropped.
    void StopAnswering(const std::string& callId);
    /// The same, and our own INVITE of the call is given up too.
    void EndTransactions(const SipCall& call);

    const SipStackConfig& AccountOf(const SipCall& call) const { return m_Core.Account(call.useDialoutConfig); }

    /// Our open re-INVITE of either kind.
    InviteClientTransaction* FindChange(const std::string& callId, InviteChange one, InviteChange other) const;

    void ReportStatus(const std::string& callId, CallStatusCode status,
                      std::optional<SessionDescription> description = {});
    /// Tells the engine when a far end on the dial-out account stops or starts taking our media.
    void NotePeerReceives(SipCall& call, bool receives);

    // Media.

    bool ParseSDP(std::string_view sdp, SipCall& call) const;

    /// Reads the offer of an INVITE on the dial-out account into a call of its own, made by `NewSipCall`, and keeps the
    /// call for `NewIncomingCall`, which takes it instead of reading the same text again. False when no medium of the
    /// offer can be taken. What no call has taken is dropped as the turn ends.
    bool ScreenOffer(std::string_view sdp);
    /// A new incoming call from `remoteParty`, on the dial-out account or the main one, as `NewSipCall` makes it, with
    /// its offer read into it; for the dial-out account, what `ScreenOffer` read of the same text is taken, once.
    /// `usable` is `ParseSDP`'s result.
    Call NewIncomingCall(const std::string& remoteParty, bool dialout, std::string_view sdp, bool& usable);

    /// Makes the medium present at that address, or at our own.
    void Enable(SdpMedia& medium, const LocalStream& stream) const;
    void ResetVideo(SipCall& call) const;
    void OfferCall(SipCall& call, const LocalMedia& media, const std::string& conferenceAttributes) const;
    void OfferSession(SipCall& call, const LocalMedia& media, const CollaborationOffer& offer) const;

    /// At the end of each turn: the far end's keys in an offer that the screen read are kept no longer.
    void EndTurn() {
        if (m_Screened.held) DropScreenedOffer();
    }

    /// Our ends of the media that the peer offered. What is not given stays as it is.
    void Answer(SipCall& call, const LocalMedia& media) const;

    /// An "OCS" server wants SRTP. Gives each of the call's media a new key, and tells whether it did.
    bool MakeKeys(SipCall& call) const;

private:
    /// An offer read by the screen, with what the reading gave a call just made.
    struct ScreenedOffer {
        bool held = false;
        std::string sdp;  ///< Kept with its room, which the next offer mostly fits.
        SipCall call;
        bool usable = false;
    };

    SdpMedia NewMedium(CodecId codec) const;
    /// Wipes the text and the keys read from it, which the next offer's reading overwrites.
    void DropScreenedOffer();

    StackCore& m_Core;
    std::map<std::string, Call> m_Calls;
    /// Read by the screen of an INVITE and taken by the call that the INVITE starts, in the same turn, so neither the
    /// account nor the video formats can change between the two. One that no call took, such as a repeated INVITE's,
    /// is dropped at the end of that turn: its text and its call hold the far end's SRTP keys.
    ScreenedOffer m_Screened;
};

}  // namespace ilumerio::sip_stack
