#include "platform/system/ThisThread.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace ilumerio {
namespace {

constexpr int kSoundServerPriority = 5;  // A sound server's real-time threads, as its stock configuration has them.

struct Scheduling {
    int policy = -1;  // Without the flag that resets on fork.
    int priority = -1;
    int niceness = 0;
    bool resetsOnFork = false;
};

Scheduling ThisThreadsScheduling() {
    Scheduling now;
    const int policy = sched_getscheduler(0);
    now.policy = policy & ~SCHED_RESET_ON_FORK;
    now.resetsOnFork = (policy & SCHED_RESET_ON_FORK) != 0;
    sched_param parameters{};
    sched_getparam(0, &parameters);
    now.priority = parameters.sched_priority;
    now.niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return now;
}

Scheduling OnThreadOf(const std::function<Scheduling()>& body) {
    Scheduling result;
    std::thread([&] { result = body(); }).join();
    return result;
}

/// The same on a thread that its starter makes real-time before the body runs; `made` is what that gave.
Scheduling OnThreadMadeRealtime(ToNewThreads passing, const std::function<Scheduling()>& body, bool& made) {
    Scheduling result;
    std::latch madeYet(1);
    std::thread thread([&] {
        madeYet.wait();
        result = body();
    });
    made = MakeThreadRealtime(thread.native_handle(), passing);
    madeYet.count_down();
    thread.join();
    return result;
}

/// The capability sets of this thread, as the kernel's own interface gives them.
struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

Capabilities ThisThreadsCapabilities() {
    Capabilities now;
    EXPECT_EQ(syscall(SYS_capget, &now.header, now.data), 0);
    return now;
}

bool HasSysNice() {
    return (ThisThreadsCapabilities().data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

rlim_t Limit(int resource) {
    rlimit limit{};
    EXPECT_EQ(getrlimit(resource, &limit), 0);
    return limit.rlim_cur;
}

/// Whether the process may run a thread real-time (CAP_SYS_NICE or RLIMIT_RTPRIO), and lower its niceness to `to`.
bool MayRunRealtime() {
    return HasSysNice() || Limit(RLIMIT_RTPRIO) > 0;
}
bool MayLowerNicenessTo(int to) {
    return HasSysNice() || Limit(RLIMIT_NICE) >= static_cast<rlim_t>(20 - to);
}

bool IsRealtime(const Scheduling& seen) {
    return (seen.policy == SCHED_RR || seen.policy == SCHED_FIFO) && seen.priority >= 1 &&
           seen.priority < kSoundServerPriority;
}

TEST(ThisThread, ATimeCriticalThreadRunsRealtimeBelowTheSoundServerAndPassesItOnOnlyWhenAsked) {
    // Where the process may not, a time-critical thread stays ordinary, and so do the threads it starts. A thread made
    // real-time by its starter is as one that made itself so.
    const bool may = MayRunRealtime();
    for (const bool byStarter : {false, true}) {
        for (const ToNewThreads passing : {ToNewThreads::NotPassedOn, ToNewThreads::PassedOn}) {
            Scheduling started;
            const auto body = [&] {
                started = OnThreadOf(ThisThreadsScheduling);
                return ThisThreadsScheduling();
            };
            bool made = may;
            const Scheduling critical = byStarter ? OnThreadMadeRealtime(passing, body, made) : OnThreadOf([&] {
                SetThisThreadPriority(ThreadPriority::TimeCritical, passing);
                return body();
            });
            EXPECT_EQ(made, may);
            EXPECT_EQ(IsRealtime(critical), may) << critical.policy << " " << critical.priority;
            if (may && passing == ToNewThreads::PassedOn) {
                EXPECT_TRUE(IsRealtime(started)) << started.policy << " " << started.priority;
            } else {
                EXPECT_EQ(started.policy, SCHED_OTHER);
                EXPECT_EQ(started.niceness, 0);
            }
        }
    }
}

TEST(ThisThread, LeavingTimeCriticalGivesBackAnOrdinaryPolicy) {
    const struct {
        ThreadPriority to;
        int niceness;
    } cases[] = {{ThreadPriority::Normal, 0}, {ThreadPriority::Highest, MayLowerNicenessTo(-5) ? -5 : 0}};
    for (const auto& [to, niceness] : cases) {
        const Scheduling after = OnThreadOf([to] {
            SetThisThreadPriority(ThreadPriority::TimeCritical);
            SetThisThreadPriority(to);
            return ThisThreadsScheduling();
        });
        EXPECT_EQ(after.policy, SCHED_OTHER) << niceness;
        EXPECT_EQ(after.priority, 0) << niceness;
        EXPECT_EQ(after.niceness, niceness);
    }
}

TEST(ThisThread, ATimeCriticalThreadHeldOutOfRealtimeKeepsItsNicenessAndComesBack) {
    const bool may = MayRunRealtime();
    const int niceness = MayLowerNicenessTo(-15) ? -15 : 0;
    std::vector<Scheduling> seen;
    OnThreadOf([&] {
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        SetThisThreadTimeCriticalOutOfRealtime();
        seen.push_back(ThisThreadsScheduling());
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        seen.push_back(ThisThreadsScheduling());
        return seen.back();
    });
    EXPECT_EQ(seen[0].policy, SCHED_OTHER);
    EXPECT_EQ(seen[0].priority, 0);
    EXPECT_EQ(seen[0].niceness, niceness);
    EXPECT_EQ(IsRealtime(seen[1]), may) << seen[1].policy << " " << seen[1].priority;
    // Its threads still start ordinary.
    EXPECT_TRUE(!may || (seen[0].resetsOnFork && seen[1].resetsOnFork));
}

/// Scheduling as another thread sees it, by thread id.
Scheduling SchedulingOf(pid_t thread) {
    Scheduling seen;
    seen.policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
    sched_param parameters{};
    sched_getparam(thread, &parameters);
    seen.priority = parameters.sched_priority;
    seen.niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return seen;
}

TEST(ThisThread, AWatchTellsAndTakesOutOfRealtimeOnlyAThreadOfThisProcessThatStillRuns) {
    const bool may = MayRunRealtime();
    std::atomic<pid_t> id = 0;
    std::atomic<bool> done = false;
    std::thread critical([&] {
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (std::chrono::steady_clock::now() < until) {
        }
        id = gettid();
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (id == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t thread = id;
    const std::optional<double> seconds = ThreadProcessorSeconds(thread);
    ASSERT_TRUE(seconds);
    EXPECT_GE(*seconds, 0.02);
    EXPECT_LT(*seconds, 1);
    // Out of real time once, at the niceness it has where the process may not run it real-time; not a second time.
    EXPECT_EQ(SetThreadTimeCriticalOutOfRealtime(thread), may);
    const Scheduling out = SchedulingOf(thread);
    EXPECT_EQ(out.policy, SCHED_OTHER);
    EXPECT_EQ(out.niceness, MayLowerNicenessTo(-15) ? -15 : 0);
    EXPECT_FALSE(SetThreadTimeCriticalOutOfRealtime(thread));
    done = true;
    critical.join();

    // Once it has ended, and for a thread of another process, or no thread at all, there is nothing to tell or do.
    const pid_t other = fork();
    if (other == 0) {
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        pause();
        _exit(0);
    }
    for (int wait = 0; may && SchedulingOf(other).policy != SCHED_RR && wait < 2000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const pid_t none : {thread, other, getppid(), 0, -1}) {
        EXPECT_FALSE(ThreadProcessorSeconds(none)) << none;
        EXPECT_FALSE(SetThreadTimeCriticalOutOfRealtime(none)) << none;
    }
    if (may) {
        EXPECT_EQ(SchedulingOf(other).policy, SCHED_RR);
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

/// In a child that has given up what lets it have a real-time priority or lower a niceness, as an ordinary user has
/// neither, whether or not the tests run as root: the scheduling once time-critical, then once normal again, and then
/// that of a thread that its starter tried to make real-time.
std::array<Scheduling, 3> AsAnOrdinaryUser() {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit none{0, 0};
        Capabilities capabilities = ThisThreadsCapabilities();
        auto& sets = capabilities.data[CAP_TO_INDEX(CAP_SYS_NICE)];
        sets.effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        sets.permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
        sets.inheritable &= ~CAP_TO_MASK(CAP_SYS_NICE);
        if (setrlimit(RLIMIT_RTPRIO, &none) != 0 || setrlimit(RLIMIT_NICE, &none) != 0 ||
            syscall(SYS_capset, &capabilities.header, capabilities.data) != 0 || HasSysNice()) {
            _exit(1);
        }
        Scheduling seen[3];
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        seen[0] = ThisThreadsScheduling();
        SetThisThreadPriority(ThreadPriority::Normal);
        seen[1] = ThisThreadsScheduling();
        bool made = true;
        seen[2] = OnThreadMadeRealtime(ToNewThreads::NotPassedOn, ThisThreadsScheduling, made);
        _exit(!made && write(pipeEnds[1], seen, sizeof seen) == sizeof seen ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::array<Scheduling, 3> seen;
    EXPECT_EQ(read(pipeEnds[0], seen.data(), sizeof seen), static_cast<ssize_t>(sizeof seen));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    return seen;
}

TEST(ThisThread, WithoutThePrivilegeATimeCriticalThreadStaysOrdinary) {
    // Also one that its starter tried to make real-time.
    for (const Scheduling& seen : AsAnOrdinaryUser()) {
        EXPECT_EQ(seen.policy, SCHED_OTHER);
        EXPECT_EQ(seen.niceness, 0);
    }
}

}  // namespace
}  // namespace ilumerio
