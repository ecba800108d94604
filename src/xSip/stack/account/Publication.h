#pragma once

#include "xSip/stack/core/StackCore.h"

namespace ilumerio::sip_stack {

/// Our presence on the dial-out server (RFC 3903). Its state is in that account's configuration.
class Publication {
public:
    explicit Publication(StackCore& core) : m_Core(core), m_Account(core.dialoutConfig) {}

    /// Without the document it only prolongs the publication.
    void Publish(bool withDocument = true);
    void Withdraw();

    void OnChallenge(const results::Challenge& challenge);
    void OnAnswer(const results::PublishResult& answer);
    void OnFailure(int code);

private:
    void Send(bool withDocument, std::string_view callId);
    void PublishAfter(Clock::duration delay);
    void StopTimers();

    StackCore& m_Core;
    SipStackConfig& m_Account;
    bool m_Challenged = false;        ///< A second challenge in a row ends the attempt.
    bool m_WithdrawOnAnswer = false;  ///< Withdrawn while it was still being published.
};

}  // namespace ilumerio::sip_stack
