#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/system/Clock.h"
#include "xSip/transaction/Transaction.h"

namespace ilumerio::sip_stack {

/// The stack's timers: its own, known by their names or by their handles, and the transactions', known by their
/// transaction and letter, whose names are made only for the log. They need only an alarm from outside, so one that was
/// stopped can never run. Not locked.
class NamedTimers {
public:
    using Action = std::function<void()>;

    /// Asks for a call of `RunDue` after the delay. An alarm is never withdrawn.
    using Alarm = std::function<void(Clock::duration)>;

    /// What a transaction's timer does when it fires.
    using TransactionAction = std::function<void(Transaction&, TransactionTimer)>;

    NamedTimers(Alarm alarm, TransactionAction onTransactionTimer)
        : m_Alarm(std::move(alarm)), m_OnTransactionTimer(std::move(onTransactionTimer)) {}

    /// Several timers may have one name.
    void Start(const std::string& name, Clock::duration delay, Action action);

    /// These two replace a timer of that name.
    void Restart(const std::string& name, Clock::duration delay, Action action);
    void Repeat(const std::string& name, Clock::duration interval, Action action);

    /// Stops the oldest timer of that name, if any.
    void Stop(const std::string& name);

    /// The transaction must stop the timer before it goes.
    TimerHandle Start(Transaction& transaction, TransactionTimer timer, Clock::duration delay);
    /// A timer known only by its handle, whose action logs its firing itself: it costs no name where it is started.
    TimerHandle Start(Clock::duration delay, Action action);
    /// A handle of a timer that has fired or stopped, or of none, stops nothing.
    void Stop(const TimerHandle& handle);

    void StopAll();

    /// The actions may start and stop timers.
    void RunDue();

    size_t Count() const { return m_ByDeadline.size(); }

private:
    using Key = std::pair<Clock::time_point, uint64_t>;
    using NameIndex = std::multimap<std::string, Key>;

    struct Timer {
        std::optional<NameIndex::iterator> name;  ///< None for a transaction's timer, or one known by its handle.
        std::optional<Clock::duration> interval;
        Action action;
        Transaction* transaction = nullptr;
        TransactionTimer letter{};
    };

    Key Add(Clock::duration delay, Timer timer);
    void Add(const std::string& name, Clock::duration delay, Timer timer);
    void Fire(Timer& timer);
    void SetAlarm();

    Alarm m_Alarm;
    TransactionAction m_OnTransactionTimer;
    std::map<Key, Timer> m_ByDeadline;
    NameIndex m_ByName;
    std::set<Clock::time_point> m_Alarms;  ///< Those still to come.
    uint64_t m_Started = 0;
};

}  // namespace ilumerio::sip_stack
