#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "xSip/transaction/TransactionUser.h"

namespace ilumerio {

enum class TransactionState { Calling, Trying, Proceeding, Completed, Confirmed, Terminated };

/// The timers of RFC 3261, by their letters, and one of ours.
enum class TransactionTimer : char {
    A = 'A',
    B = 'B',
    E = 'E',
    F = 'F',
    G = 'G',
    H = 'H',
    I = 'I',
    J = 'J',
    K = 'K',
    Expiry = 'X',  ///< Removes a transaction that ended without a `Result`.
};

/// One request with its answers and retransmissions. Make one, call exactly one operation that sends or receives a
/// request, and put it into the `TransactionTable`, all under the table's lock. It has no lock of its own.
class Transaction {
public:
    virtual ~Transaction() { StopTimers(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const std::string& Id() const { return m_Id; }
    const std::string& CallId() const { return Message().CallId(); }
    SipMethod Method() const { return m_Method; }
    TransactionState State() const { return m_State; }
    bool IsCompleted() const { return m_State >= TransactionState::Completed; }
    bool IsTerminated() const { return m_State == TransactionState::Terminated; }

    /// The request that was sent or received.
    const SipMessage& Message() const { return m_Message.value(); }

    virtual bool Matches(const SipMessage& received) const { return Message().Matches(received); }

    /// Whether a response without a branch answers the request that went out without one. Only a client transaction
    /// sends such a request.
    virtual bool TakesAnswerWithoutBranch(const SipMessage&) const { return false; }

    /// Only for a message that `Matches`.
    virtual void OnMessage(const SipMessage& received) = 0;

    /// As the log shows it: "TMR_" and the letter, a "." and the id.
    std::string TimerName(TransactionTimer timer) const;

    /// Ends retransmission and the time-out. An answer is still taken until the table drops the transaction.
    void StopRetransmission();

protected:
    static constexpr std::chrono::milliseconds kFirstInterval{1500};
    static constexpr std::chrono::milliseconds kLongestInterval{4000};
    static constexpr std::chrono::milliseconds kTimeout{36'000};

    /// `user` must outlive the transaction.
    Transaction(TransactionUser& user, TransactionState state);

    virtual void OnTimer(TransactionTimer timer) = 0;

    void Send(const SipMessage& message, bool directOnly = false) { m_User.Send(message, directOnly); }
    void StartTimer(TransactionTimer timer, std::chrono::milliseconds delay);

    /// Starts `timer` with twice the interval of the last time, but no more than `limit`.
    void StartRetransmission(TransactionTimer timer, std::chrono::milliseconds limit = kTimeout);

    /// The next `StartRetransmission` begins again with `first`.
    void RestartRetransmission(std::chrono::milliseconds first = kFirstInterval) { m_Interval = first; }

    void PostEvent(TransactionResult result);
    void PostResult(int code);
    void Terminate(int code);

    /// Has the table drop the transaction in 36 s, unless it has posted its `Result`.
    void ExpireLater();

    TransactionState m_State;
    SipMethod m_Method = SipMethod::None;
    std::optional<SipMessage> m_Message;

private:
    friend class TransactionTable;

    static constexpr std::string_view kTimerLetters = "ABEFGHIJKX";

    TimerHandle& HandleOf(TransactionTimer timer);

    /// Forgets the handle of a timer that fired. False when none of that letter was running.
    bool TakeExpiry(TransactionTimer timer);
    void StopTimers();

    TransactionUser& m_User;
    std::string m_Id;
    std::chrono::milliseconds m_Interval = kFirstInterval;
    std::array<TimerHandle, kTimerLetters.size()> m_Timers;  ///< By the place of their letters.
    bool m_ResultPosted = false;
};

}  // namespace ilumerio
