/*
 * Serves requests that arrive from the far end, by keeping a copy of the request, building an
 * answer from it, and holding that answer so a repeated request gets the same text. Some methods
 * receive and answer in one step; others only store the request, or send a 100, and leave the
 * final answer to a later call that relies on what was stored. The timer started on receipt ends
 * the transaction.
 */
#include "xSip/transaction/NS_Transaction.h"

#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

using namespace sip_status;

void NS_Transaction::Receive(const SipMessage& request, TransactionTimer lifetime) {
    m_Method = request.Method();
    m_Message = request;
    StartTimer(lifetime, kTimeout);
}

void NS_Transaction::Answer(const SipStackConfig& config, std::string text) {
    m_State = TransactionState::Completed;
    m_Answer.emplace(config, std::move(text)).Parse();
    Send(*m_Answer);
}

// The 200 goes out before the event is posted, so the sender's answer does not wait for the
// content to be handled. Methods other than MESSAGE and INFO get the 200 alone.
void NS_Transaction::Complete(const SipStackConfig& config, const SipMessage& request) {
    Receive(request, TransactionTimer::J);
    Answer(config, request.BuildEmptyResponse(kOk));
    if (m_Method == SipMethod::Message) {
        Log(LogModule::Sip, "NS_Transaction::Complete -- Got an IM message with type: %s.", request.ContentType());
        PostEvent(results::IncomingMessage{request.GetFromUser(), request.Body(), request.ContentType()});
    } else if (m_Method == SipMethod::Info) {
        PostEvent(results::IncomingInfo{request.Body(), request.ContentType()});
    }
}

void NS_Transaction::SendAccepted(const SipStackConfig& config, const SipMessage& request) {
    Receive(request, TransactionTimer::J);
    Answer(config, request.BuildResponse(kAccepted));
}

// Sends nothing: until `SendP2PInfoResponse` stores an answer, `OnMessage` has none to repeat.
void NS_Transaction::OnInfoRequest(const SipStackConfig&, const SipMessage& request) {
    Receive(request, TransactionTimer::J);
    PostEvent(P2PInfoOf(request));
}

results::IncomingP2PInfo NS_Transaction::P2PInfoOf(const SipMessage& request) const {
    return {.fromUser = request.GetFromUser(),
            .body = request.Body(),
            .sourceAddress = request.SourceAddress(),
            .sourcePort = request.SourcePort(),
            .p2p = request.GetP2PHeaders().p2p,
            .transactionId = Id(),
            .maxForwards = request.GetMaxForwards()};
}

void NS_Transaction::SendP2PInfoResponse(const SipStackConfig& config, std::string_view newValue,
                                         std::string_view oldValue, int code) {
    std::string text = Message().BuildResponse(code);
    // With an old value of 1 and a new one of 2, `<v>1</v>` becomes `<v>2</v>`; the tags keep
    // other digits in the text untouched.
    ReplaceAll(text, FormatString("<v>%s</v>", oldValue), FormatString("<v>%s</v>", newValue));
    Answer(config, std::move(text));
}

void NS_Transaction::SendTrying(const SipStackConfig& config, const SipMessage& request) {
    Receive(request, TransactionTimer::K);
    m_State = TransactionState::Proceeding;
    m_Answer.emplace(config).BuildTrying(request, request.GetDialogInfo());
    Send(*m_Answer);
}

void NS_Transaction::SendOk(const SipStackConfig& config) {
    // Built from the 100 if one was sent, else from the request. `value_or` copies, and the text
    // is complete before `Answer` replaces `m_Answer`.
    Answer(config, m_Answer.value_or(Message()).BuildResponse(kOk));
}

void NS_Transaction::SendTemporarilyUnavailable(const SipStackConfig& config) {
    Answer(config, m_Answer.value_or(Message()).BuildResponse(kTemporarilyUnavailable));
}

void NS_Transaction::SendUpdateAccepted(const SipStackConfig& config, const SipCall& call) {
    m_State = TransactionState::Completed;
    m_AwaitingAck = true;
    m_Answer.emplace(config).BuildOkWithOffer(Message(), Message().GetDialogInfo(), call, "", kAccepted);
    Send(*m_Answer);
    StartRetransmission(TransactionTimer::G);  // K, which has run since the 100, ends it.
}

bool NS_Transaction::Matches(const SipMessage& received) const {
    // Once the offer is out, only an UPDATE can match, so an ACK is not claimed here.
    return Transaction::Matches(received) && (!m_AwaitingAck || received.Method() == SipMethod::Update);
}

void NS_Transaction::OnMessage(const SipMessage& received) {
    if (!received.IsRequest()) return;
    if (received.Method() == SipMethod::Ack) {
        m_State = TransactionState::Confirmed;
        PostResult(result_code::kUpdateEnded);
    } else if (received.Method() == SipMethod::Info && !received.GetP2PHeaders().p2p.empty()) {
        // Tested before the stored answer, so a repeated INFO with a P2P header is reported, not
        // answered from here.
        PostEvent(results::RepeatedP2PInfo{P2PInfoOf(received)});
    } else if (received.Method() == m_Method && m_Answer) {
        Send(*m_Answer);
    }
}

void NS_Transaction::OnTimer(TransactionTimer timer) {
    if (IsTerminated()) return;
    // G only repeats the answer; any other timer is the lifetime given to `Receive`.
    if (timer != TransactionTimer::G) return Terminate(result_code::kServerEnded);
    Send(*m_Answer);
    StartRetransmission(timer);
}

}  // namespace ilumerio
