#pragma once

#include "xSip/transaction/Transaction.h"

namespace ilumerio {

/// The non-INVITE server transaction. It begins with one of the four operations that take the request.
class NS_Transaction : public Transaction {
public:
    explicit NS_Transaction(TransactionUser& user) : Transaction(user, TransactionState::Trying) {}

    /// Answers 200, and posts `IncomingMessage` for a MESSAGE or `IncomingInfo` for an INFO.
    void Complete(const SipStackConfig& config, const SipMessage& request);

    /// Answers 202.
    void SendAccepted(const SipStackConfig& config, const SipMessage& request);

    /// Posts `IncomingP2PInfo`, and leaves the answer to `SendP2PInfoResponse`.
    void OnInfoRequest(const SipStackConfig& config, const SipMessage& request);

    /// Echoes the request, with "<v>newValue</v>" in place of each "<v>oldValue</v>".
    void SendP2PInfoResponse(const SipStackConfig& config, std::string_view newValue, std::string_view oldValue,
                             int code);

    /// Answers 100, and leaves the final answer to one of the next three.
    void SendTrying(const SipStackConfig& config, const SipMessage& request);
    void SendOk(const SipStackConfig& config);
    void SendTemporarilyUnavailable(const SipStackConfig& config);

    /// Repeats a 202 with our SDP. Its ACK does not match: the stack finds the dialog, and removes the transaction.
    void SendUpdateAccepted(const SipStackConfig& config, const SipCall& call);

    /// The last answer that was sent.
    const std::optional<SipMessage>& LastAnswer() const { return m_Answer; }

    bool Matches(const SipMessage& received) const override;
    void OnMessage(const SipMessage& received) override;

private:
    void OnTimer(TransactionTimer timer) override;
    void Receive(const SipMessage& request, TransactionTimer lifetime);
    void Answer(const SipStackConfig& config, std::string text);
    results::IncomingP2PInfo P2PInfoOf(const SipMessage& request) const;

    std::optional<SipMessage> m_Answer;  ///< What a repeated request gets.
    bool m_AwaitingAck = false;
};

}  // namespace ilumerio
