/*
 * Turns what a transaction hands back into a call on the topic concerned, or directly into a
 * report or a datagram. HandleResult picks the handler by the type held in the variant. Three
 * kinds need a second choice: a challenge goes by its method, a plain end by the transaction it
 * closes, and INVITE progress by its code. The topics then update their own state; nothing is kept
 * here.
 */
#include "xSip/stack/UserAgent.h"

#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

// Merges several lambdas into one callable with an overload for each result type. The
// using-declaration is needed because call operators inherited from different bases would
// otherwise be ambiguous. A result type that no handler accepts fails to compile, so a new one
// needs its handler below.
template <typename... Handlers>
struct OneOf : Handlers... {
    using Handlers::operator()...;
};

// Lets `OneOf{...}` deduce its bases from the lambdas, whose types cannot be written out.
template <typename... Handlers>
OneOf(Handlers...) -> OneOf<Handlers...>;

}  // namespace

void UserAgent::HandleResult(TransactionResult&& result) {
    using namespace results;
    const OneOf handlers{
        [&](const Challenge& challenge) { HandleAuthenticate(challenge); },
        [&](const Result& end) { HandleRequestResult(end); },

        [&](IncomingInvite& invite) { incoming.OnOffer(std::move(invite)); },
        [&](const InviteProgress& progress) { HandleInviteProgress(progress); },
        [&](const EarlyDialog& early) {
            // The INVITE was ours, so its From tag is the local one. No route set is passed here;
            // the confirmed dialog below goes to the same method and brings it.
            outgoing.OnDialog({.callId = early.callId,
                               .localTag = early.fromTag,
                               .remoteTag = early.toTag,
                               .remoteTarget = early.contact});
        },
        [&](const DialogConfirmed& dialog) {
            outgoing.OnDialog({.callId = dialog.callId,
                               .localTag = dialog.fromTag,
                               .remoteTag = dialog.toTag,
                               .remoteTarget = dialog.remoteTarget,
                               .routeSet = dialog.routeSet});
        },
        [&](const DialogEnded& dialog) { outgoing.OnDialogEnded(dialog.callId); },
        [&](const CallRejected& rejection) { outgoing.OnRejected(rejection); },
        [&](const Redirected& redirection) { outgoing.OnRedirected(redirection); },
        [&](const HoldResult& hold) { changes.OnHoldResult(hold); },
        [&](const VideoAdded& answer) { changes.OnVideoAdded(answer); },
        [&](const VideoAddRejected& rejection) { changes.DropVideo(rejection.callId); },
        [&](const ReferResult& refer) { transfers.OnReferResult(refer); },
        [&](const ReferProgress& progress) { transfers.NotifyRefer(progress); },

        [&](const IncomingMessage& message) {
            core.Report(&StackCallback::OnInstantMessage, message.fromUser, message.contentType, message.body);
        },
        [&](const MessageChallenge& challenge) { messaging.OnChallenge(challenge); },
        [&](const MessageFailed& failure) { messaging.OnFailure(failure.message); },
        [&](const IncomingInfo& info) { requests.OnDtmf(info.contentType, info.body); },
        [&](const InfoFailed& failure) { core.Report(&StackCallback::OnPendingRequest, failure.target, failure.code); },

        [&](const PublishResult& answer) { publication.OnAnswer(answer); },
        [&](const SubscribeAccepted& answer) {
            // False leaves the answer to the extension watch, which gets just the Call-ID.
            // HandleAuthenticate asks the two in the same order.
            if (!subscriptions.OnAccepted(answer)) extensions.OnAccepted(answer.callId);
        },
        [&](const ContactsSubscribeResult& answer) { contacts.OnAnswer(answer); },

        [&](const IncomingP2PInfo& info) { signalling.OnNotice(info); },
        [&](const RepeatedP2PInfo& repeated) { signalling.OnRepeatedNotice(repeated.info); },
        [&](const P2PInfoAnswer& answer) { signalling.OnAnswer(answer); },
        [&](const PeerEliminated& peer) { signalling.OnEliminateEnded(peer.target); },
        [&](const KeepAliveResult& keepAlive) { keepAlives.OnResult(keepAlive); },
        [&](const SendRequest& request) { core.transport.Send(SipPath::Main, request.text, request.directOnly); },
        [](std::monostate) {},
    };
    // Visited as an lvalue on purpose: the IncomingInvite handler takes a non-const reference in
    // order to move the offer out, and that would not bind to an rvalue. The result must not be
    // read afterwards.
    std::visit(handlers, result);
}

void UserAgent::HandleAuthenticate(const results::Challenge& challenge) {
    Log(LogModule::Sip, "HandleAuthenticate::%s Auth->Code=%d", MethodName(challenge.method), challenge.code);
    if (challenge.method == SipMethod::Register) {
        registration.OnChallenge(challenge);
    } else if (challenge.method == SipMethod::Publish) {
        publication.OnChallenge(challenge);
    } else if (challenge.method == SipMethod::Subscribe) {
        if (!subscriptions.OnChallenge(challenge)) extensions.OnChallenge(challenge);
    } else if (challenge.method == SipMethod::Invite) {
        // Without a change the challenge concerns a new call. One with AddVideo, for example,
        // belongs to a call that already exists and goes to the changes.
        challenge.action == InviteChange::None ? outgoing.OnChallenge(challenge) : changes.OnChallenge(challenge);
    }
}

void UserAgent::HandleRequestResult(const results::Result& result) {
    // Takes the transaction out of the core's table and owns it until this method returns, so the
    // pointers cast from it below stay valid while the topics run. If there is none, both casts
    // give null and nothing happens.
    const std::unique_ptr<Transaction> ended = core.transactions.Take(result.transactionId);
    // The limit is 300, so a redirect counts as a failure too. The UPDATE check below starts at
    // 400 instead: a 302 is a failure for PUBLISH but does not reach the handoffs.
    const bool failed = result.code >= sip_status::kMultipleChoices;
    if (const auto* invite = dynamic_cast<const InviteClientTransaction*>(ended.get())) {
        if (failed) outgoing.OnFailure(invite->Id());
        // An offer of video that timed out.
        if (failed && invite->Change() == InviteChange::AddVideo) changes.DropVideo(invite->CallId());
    }

    const auto* request = dynamic_cast<const NonInviteClientTransaction*>(ended.get());
    if (!request) return;
    const SipMethod method = request->Method();
    if (method == SipMethod::Register) registration.OnResult(*request, result.code);
    if (method == SipMethod::Publish && failed) publication.OnFailure(result.code);
    if (method == SipMethod::Subscribe) subscriptions.OnFailure(request->Subscription(), result.code);
    if (method == SipMethod::Update && result.code >= sip_status::kBadRequest) handoffs.OnFailure(request->CallId());
    if (request->IsTextMessage() && result.code == sip_status::kOk) messaging.OnTextMessageAccepted();
}

// The code is either a SIP status or one of the stack's own result codes, so the special cases
// must be tested before the rest falls through to the outgoing call. A 202 belongs to a handoff,
// while a 180 is ordinary progress. An answer after our CANCEL is passed over because
// HandleInTransaction, which has the message itself, takes care of it.
void UserAgent::HandleInviteProgress(const results::InviteProgress& progress) {
    if (progress.code == result_code::kCallEnded) {
        incoming.OnAbandoned(progress.id);
    } else if (progress.code == result_code::kAnswerUnconfirmed) {
        incoming.OnUnconfirmed(progress.id, progress.text);
    } else if (progress.code == sip_status::kAccepted) {
        handoffs.OnAccepted(progress.id, progress.text);
    } else if (progress.code != result_code::kAnsweredAfterCancel) {
        outgoing.OnProgress(progress);
    }
}

}  // namespace ilumerio::sip_stack
