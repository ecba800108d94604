#include "platform/system/ThisThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace ilumerio {

void SetThisThreadPriority(ThreadPriority priority) {
    const int niceness = priority == ThreadPriority::TimeCritical ? -15 : priority == ThreadPriority::Highest ? -5 : 0;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

void SetThisThreadName(std::string_view name) {
    pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace ilumerio
