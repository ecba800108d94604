#include "platform/system/ThisThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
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

/// `thread` 0 is the calling thread.
bool SetPolicy(int policy, int priority, int flags = kResetOnFork, pid_t thread = 0) {
    sched_param parameters{};
    parameters.sched_priority = priority;
    return sched_setscheduler(thread, policy | flags, &parameters) == 0;
}

/// With CAP_SYS_NICE any priority is allowed; otherwise RLIMIT_RTPRIO is the highest allowed, and 0 allows none.
/// `setPolicy` takes the policy with its flags, and the priority.
template <typename SetRealtimePolicy>
bool BecomeRealtime(ToNewThreads passing, SetRealtimePolicy setPolicy) {
    const int policy = SCHED_RR | (passing == ToNewThreads::PassedOn ? 0 : kResetOnFork);
    if (setPolicy(policy, kRealtimePriority)) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
    const int allowed = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kRealtimePriority));
    return allowed < kRealtimePriority && setPolicy(policy, allowed);
}

bool BecomeRealtime(ToNewThreads passing) {
    return BecomeRealtime(passing, [](int policy, int priority) { return SetPolicy(policy, priority, 0); });
}

/// Leaving a real-time policy is always allowed. The flag that resets on fork stays: without CAP_SYS_NICE it cannot
/// be cleared, and an ordinary thread's children are ordinary anyway.
bool LeaveRealtime(pid_t thread = 0) {
    const int policy = sched_getscheduler(thread);
    return policy >= 0 && (policy & ~kResetOnFork) != SCHED_OTHER && SetPolicy(SCHED_OTHER, 0, kResetOnFork, thread);
}

double Seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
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

bool MakeThreadRealtime(std::thread::native_handle_type thread, ToNewThreads passing) {
    return BecomeRealtime(passing, [thread](int policy, int priority) {
        sched_param parameters{};
        parameters.sched_priority = priority;
        return pthread_setschedparam(thread, policy, &parameters) == 0;
    });
}

void SetThisThreadTimeCriticalOutOfRealtime() {
    BecomeOrdinary(kTimeCriticalNiceness);
}

std::optional<double> ThreadProcessorSeconds(int threadId) {
    // The clock of a thread by its id, as the kernel numbers them: the id inverted, the kind of clock, per thread. It
    // tells only the threads of the calling process.
    constexpr clockid_t kPerThreadSchedulerClock = 6;
    const clockid_t clock = static_cast<clockid_t>(~static_cast<unsigned>(threadId) << 3) | kPerThreadSchedulerClock;
    timespec time{};
    if (threadId <= 0 || clock_gettime(clock, &time) != 0) return std::nullopt;
    return Seconds(time);
}

double ThisThreadProcessorSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return Seconds(time);
}

bool SetThreadTimeCriticalOutOfRealtime(int threadId) {
    if (!ThreadProcessorSeconds(threadId) || !LeaveRealtime(threadId)) return false;
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), kTimeCriticalNiceness);
    return true;
}

void SetThisThreadName(std::string_view name) {
    SetThreadName(pthread_self(), name);
}

void SetThreadName(std::thread::native_handle_type thread, std::string_view name) {
    pthread_setname_np(thread, std::string(name.substr(0, 15)).c_str());
}

}  // namespace ilumerio
