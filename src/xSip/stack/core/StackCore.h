#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "xSip/stack/StackCallback.h"
#include "xSip/stack/core/NamedTimers.h"
#include "xSip/stack/core/SipTransport.h"
#include "xSip/transaction/AcceptedInvites.h"
#include "xSip/transaction/TransactionTable.h"
#include "xUtil/sync/FifoThread.h"

namespace ilumerio::sip_stack {

/// What every topic of the stack works with: the accounts, the transactions, the timers and the way out.
///
/// One lock guards it and all the topics, and is held for a `Turn`: one operation of the engine, one received message
/// or one round of timers. What the engine must hear is collected, and reported when the lock has been released.
class StackCore final : private TransactionUser, private FifoHandler {
public:
    using Reporter = std::function<void(StackCallback&)>;
    /// Each result is handed over once, after which its event is dropped.
    using ResultHandler = std::function<void(TransactionResult&&)>;
    /// Runs as each turn ends, once its results have been handled, and before the lock is released.
    using TurnEnd = std::function<void()>;

    class [[nodiscard]] Turn {
    public:
        explicit Turn(StackCore& core) : m_Core(core), m_Lock(core.m_Mutex) {}

        /// Handles what the transactions have posted, so that the next message meets up-to-date tables, and ends the
        /// turn. Then reports.
        ~Turn();

    private:
        StackCore& m_Core;
        std::unique_lock<std::mutex> m_Lock;
    };

    StackCore(SipTransportListener& listener, ResultHandler onResult, TurnEnd onTurnEnd);

    // These need no turn.

    void StartQueue(StackCallback* callback);

    /// Waits for the task or report in progress, so it must not be called within a turn.
    void StopQueue();

    /// `task`, any callable, gets a turn on the "Sip FIFO". It travels in its event as it is given.
    template <typename Work>
    void Post(Work task, bool urgent = false) {
        m_Fifo.Post(std::make_unique<WorkEvent<Work>>(std::move(task)), urgent);
    }

    // The engine.

    void Report(Reporter reporter) { m_Reports.push_back(std::move(reporter)); }

    /// `Report(&StackCallback::OnPresence, user, text)`; the arguments are kept until the report is made, moved in
    /// where they are given as temporaries. A report is made once, so it hands them over to the callback.
    template <typename... Parameters, typename... Arguments>
    void Report(void (StackCallback::*report)(Parameters...), Arguments&&... arguments) {
        Report([report, ... held = std::forward<Arguments>(arguments)](StackCallback& callback) mutable {
            (callback.*report)(std::move(held)...);
        });
    }

    /// Puts a question to the engine after this turn, and gives the answer a turn before the next message gets one.
    void Ask(std::function<bool(StackCallback&)> question, std::function<void(bool)> onAnswer);

    /// Closes the sockets and stops the timers.
    void Halt();

    /// Halts, and makes `OnDone` the last report.
    void Finish(DoneReason reason);

    // The network.

    /// Makes a transaction, has `begin` send or receive its request, and keeps it.
    template <typename Kind, typename Begin>
    Kind& Open(Begin begin) {
        auto transaction = std::make_unique<Kind>(static_cast<TransactionUser&>(*this));
        begin(*transaction);
        return static_cast<Kind&>(transactions.Insert(std::move(transaction)));
    }

    /// Sends `text` outside any transaction, by the path that `received` came.
    void Reply(const SipMessage& received, const std::string& text) { transport.Send(PathOf(received.Config()), text); }

    const SipStackConfig& Account(bool dialout) const { return dialout ? dialoutConfig : config; }

    SipStackConfig config;
    SipStackConfig dialoutConfig;
    /// The settings that the last message received on each account was read with, main then dial-out. Held, the
    /// messages of the next call find them among those of the thread (`SipMessage`) instead of copying each account's
    /// some thirty strings afresh for each message; settings that changed since take their place with the next one.
    /// They are let go when their account is replaced and when the stack halts, so that an old password is kept no
    /// longer than the messages that were made with it.
    std::array<std::shared_ptr<const SipStackConfig>, 2> receivedSettings;
    VideoFormats videoFormats;
    std::map<SipMethod, SipChallenge> challenges;  ///< The last of each method, which later requests answer unasked.
    bool signingOut = false;

    SipTransport transport;
    NamedTimers timers;
    TransactionTable transactions;
    AcceptedInvites acceptedInvites;

private:
    struct TaskEvent : EngineEvent {
        static constexpr int kEventType = 105;

        TaskEvent() : EngineEvent(kEventType) {}
        virtual void Run() = 0;
    };

    template <typename Work>
    struct WorkEvent final : TaskEvent {
        explicit WorkEvent(Work&& given) : work(std::move(given)) {}
        void Run() override { work(); }

        Work work;
    };

    void Send(const SipMessage& message, bool directOnly) override;
    TimerHandle StartTimer(Transaction& transaction, TransactionTimer timer, std::chrono::milliseconds delay) override {
        return timers.Start(transaction, timer, delay);
    }
    void StopTimer(const TimerHandle& handle) override { timers.Stop(handle); }
    void PostEvent(std::unique_ptr<TransactionResultEvent> event) override { m_Results.push_back(std::move(event)); }
    void HandleEvent(std::unique_ptr<EngineEvent> event) override;

    std::mutex m_Mutex;
    const ResultHandler m_OnResult;
    const TurnEnd m_OnTurnEnd;
    std::deque<std::unique_ptr<TransactionResultEvent>> m_Results;
    std::vector<Reporter> m_Reports;
    std::atomic<StackCallback*> m_Callback = nullptr;
    FifoThread m_Fifo;
};

/// When to refresh something that a server granted for `seconds`.
constexpr std::chrono::milliseconds RefreshPeriod(int32_t seconds) {
    return std::chrono::milliseconds(std::chrono::seconds(seconds)) * 9 / 10;
}

/// How many challenges in a row are answered for one INVITE or SUBSCRIBE before the password counts as wrong.
inline constexpr int kMaxAnsweredChallenges = 2;

}  // namespace ilumerio::sip_stack
