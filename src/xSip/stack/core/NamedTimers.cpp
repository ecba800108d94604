/*
 * Keeps the timers in a map sorted by deadline and serial, with a second index from names to the
 * same keys. Starting a timer asks for an outside alarm if none comes early enough, and `RunDue`
 * then fires what is due and asks for the next. A named timer must enter and leave both maps
 * together.
 */
#include "xSip/stack/core/NamedTimers.h"

#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

/// An interval of zero, from a setting or a server, must not keep the stack busy.
constexpr Clock::duration kShortestInterval = std::chrono::milliseconds(500);

}  // namespace

void NamedTimers::Start(const std::string& name, Clock::duration delay, Action action) {
    Add(name, delay, {.action = std::move(action)});
}

void NamedTimers::Restart(const std::string& name, Clock::duration delay, Action action) {
    Stop(name);
    Start(name, delay, std::move(action));
}

void NamedTimers::Repeat(const std::string& name, Clock::duration interval, Action action) {
    Stop(name);
    interval = std::max(interval, kShortestInterval);
    Add(name, interval, {.interval = interval, .action = std::move(action)});
}

void NamedTimers::Stop(const std::string& name) {
    // Equal names stay in the order of their insertion, so the lower bound is the oldest.
    const auto found = m_ByName.lower_bound(name);
    if (found == m_ByName.end() || found->first != name) return;
    m_ByDeadline.erase(found->second);
    m_ByName.erase(found);
}

TimerHandle NamedTimers::Start(Transaction& transaction, TransactionTimer timer, Clock::duration delay) {
    const auto [due, serial] = Add(delay, {.transaction = &transaction, .letter = timer});
    return {due, serial};
}

TimerHandle NamedTimers::Start(Clock::duration delay, Action action) {
    const auto [due, serial] = Add(delay, {.action = std::move(action)});
    return {due, serial};
}

void NamedTimers::Stop(const TimerHandle& handle) {
    // Only timers without a name give out handles, so the name index has no entry to remove.
    m_ByDeadline.erase(Key{handle.due, handle.serial});
}

void NamedTimers::StopAll() {
    m_ByDeadline.clear();
    m_ByName.clear();
}

void NamedTimers::RunDue() {
    const Clock::time_point now = Clock::now();
    // Alarms up to now count as spent; if they stayed, `SetAlarm` would rely on them and ask for
    // no new one.
    m_Alarms.erase(m_Alarms.begin(), m_Alarms.upper_bound(now));
    while (!m_ByDeadline.empty() && m_ByDeadline.begin()->first.first <= now) {
        // Taken out of the map before it fires, so an action that stops or starts timers can't
        // pull it from under the loop.
        Timer timer = std::move(m_ByDeadline.extract(m_ByDeadline.begin()).mapped());
        Fire(timer);
    }
    SetAlarm();
}

void NamedTimers::Fire(Timer& timer) {
    if (!timer.name && !timer.transaction) return timer.action();
    if (!timer.name) {
        if (IsLogging(LogModule::Sip))
            Log(LogModule::Sip, "Timer Fired [%s]", timer.transaction->TimerName(timer.letter));
        m_OnTransactionTimer(*timer.transaction, timer.letter);
        return;
    }
    const std::string name = std::move(m_ByName.extract(*timer.name).key());
    // Added again before the action runs, so that the action can end the repetition by stopping
    // the name. The interval counts from now: a 500 ms timer that fires 20 ms late comes next 520
    // ms after its old deadline.
    if (timer.interval) Add(name, *timer.interval, timer);
    Log(LogModule::Sip, "Timer Fired [%s]", name);
    timer.action();
}

NamedTimers::Key NamedTimers::Add(Clock::duration delay, Timer timer) {
    // Serials begin at 1, so that a handle of 0 stands for no timer.
    const Key key{Clock::now() + delay, ++m_Started};
    m_ByDeadline.emplace(key, std::move(timer));
    SetAlarm();
    return key;
}

void NamedTimers::Add(const std::string& name, Clock::duration delay, Timer timer) {
    const Key key{Clock::now() + delay, ++m_Started};
    timer.name = m_ByName.emplace(name, key);
    m_ByDeadline.emplace(key, std::move(timer));
    SetAlarm();
}

void NamedTimers::SetAlarm() {
    if (m_ByDeadline.empty()) return;
    const Clock::time_point first = m_ByDeadline.begin()->first.first;
    // With an alarm pending at 300 ms, a timer due at 500 ms asks for none, since `RunDue` asks
    // again at 300; one due at 100 ms does ask.
    if (!m_Alarms.empty() && *m_Alarms.begin() <= first) return;
    m_Alarms.insert(first);
    m_Alarm(std::max(first - Clock::now(), Clock::duration::zero()));
}

}  // namespace ilumerio::sip_stack
