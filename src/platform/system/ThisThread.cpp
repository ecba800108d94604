#include "platform/system/ThisThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace ilumerio {
namespace {

constexpr int kTimeCriticalNiceness = -15;
constexpr int kHighestNiceness = -5;

/// A time-critical thread runs ahead of every ordinary thread of the machine, yet behind a sound server's own
/// real-time threads (5 by default), since it waits for what they render and capture.
constexpr int kRealtimePriority = 2;

/// Threads that a thread with this flag starts run as ordinary ones, instead of inheriting its policy.
constexpr int kResetOnFork = SCHED_RESET_ON_FORK;

bool SetPolicy(int policy, int priority, int flags = kResetOnFork) {
    sched_param parameters{};
    parameters.sched_priority = priority;
    return sched_setscheduler(0, policy | flags, &parameters) == 0;
}

/// With CAP_SYS_NICE any priority is allowed; otherwise RLIMIT_RTPRIO is the highest allowed, and 0 allows none.
bool BecomeRealtime(ToNewThreads passing) {
    const int flags = passing == ToNewThreads::PassedOn ? 0 : kResetOnFork;
    if (SetPolicy(SCHED_RR, kRealtimePriority, flags)) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
    const int allowed = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kRealtimePriority));
    return allowed < kRealtimePriority && SetPolicy(SCHED_RR, allowed, flags);
}

/// Leaving a real-time policy is always allowed. The flag that resets on fork stays: without CAP_SYS_NICE it cannot
/// be cleared, and an ordinary thread's children are ordinary anyway.
void LeaveRealtime() {
    const int policy = sched_getscheduler(0);
    if (policy >= 0 && (policy & ~kResetOnFork) != SCHED_OTHER) SetPolicy(SCHED_OTHER, 0);
}

void BecomeOrdinary(int niceness) {
    LeaveRealtime();
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

}  // namespace

void SetThisThreadPriority(ThreadPriority priority, ToNewThreads passing) {
    // A real-time thread that spins holds its processor for good, so only the time-critical threads, each of which
    // blocks between its periods or its datagrams, are given one; the highest priority stays a niceness.
    if (priority == ThreadPriority::TimeCritical && BecomeRealtime(passing)) return;
    BecomeOrdinary(priority == ThreadPriority::TimeCritical ? kTimeCriticalNiceness
                   : priority == ThreadPriority::Highest    ? kHighestNiceness
                                                            : 0);
}

void SetThisThreadTimeCriticalOutOfRealtime() {
    BecomeOrdinary(kTimeCriticalNiceness);
}

void SetThisThreadName(std::string_view name) {
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace ilumerio
