#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/system/Clock.h"

namespace ilumerio::sip_stack {

/// The stack's timers. They need only an alarm from outside, so one that was stopped can never run. Not locked.
class NamedTimers {
public:
    using Action = std::function<void()>;

    /// Asks for a call of `RunDue` after the delay. An alarm is never withdrawn.
    using Alarm = std::function<void(Clock::duration)>;

    explicit NamedTimers(Alarm alarm) : m_Alarm(std::move(alarm)) {}

    /// Several timers may have one name.
    void Start(const std::string& name, Clock::duration delay, Action action);

    /// These two replace a timer of that name.
    void Restart(const std::string& name, Clock::duration delay, Action action);
    void Repeat(const std::string& name, Clock::duration interval, Action action);

    /// Stops the oldest timer of that name, if any.
    void Stop(const std::string& name);
    void StopAll();

    /// The actions may start and stop timers.
    void RunDue();

    size_t Count() const { return m_ByDeadline.size(); }

private:
    using Key = std::pair<Clock::time_point, uint64_t>;
    using NameIndex = std::multimap<std::string, Key>;

    struct Timer {
        NameIndex::iterator name;
        std::optional<Clock::duration> interval;
        Action action;
    };

    void Add(const std::string& name, Clock::duration delay, Timer timer);
    void SetAlarm();

    Alarm m_Alarm;
    std::map<Key, Timer> m_ByDeadline;
    NameIndex m_ByName;
    std::set<Clock::time_point> m_Alarms;  ///< Those still to come.
    uint64_t m_Started = 0;
};

}  // namespace ilumerio::sip_stack
