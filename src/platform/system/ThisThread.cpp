#include "platform/system/ThisThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace ilumerio {
namespace {

/// The kernel's `sched_attr` as `sched_setattr` takes it first, which the C library does not declare.
struct SchedulerAttributes {
    uint32_t size = sizeof(SchedulerAttributes);
    uint32_t policy = SCHED_OTHER;
    uint64_t flags = 1;  ///< Threads and processes that it starts run as usual.
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime = 0;  ///< For an ordinary thread, the length of its turns, in nanoseconds.
    uint64_t deadline = 0;
    uint64_t period = 0;
};

}  // namespace

void SetThisThreadPriority(ThreadPriority priority) {
    const int niceness = priority == ThreadPriority::TimeCritical ? -15 : priority == ThreadPriority::Highest ? -5 : 0;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

void AskForShortTurns(std::chrono::microseconds turn) {
    SchedulerAttributes attributes;
    attributes.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    attributes.runtime = static_cast<uint64_t>(std::chrono::nanoseconds(turn).count());
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

void SetThisThreadName(std::string_view name) {
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace ilumerio
