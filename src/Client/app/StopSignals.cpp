/*
 * Turns a signal into an event: the handler only writes to an eventfd, and the notifier sees that
 * on the event loop.
 */
#include "Client/app/StopSignals.h"

#include <sys/eventfd.h>

#include <atomic>
#include <csignal>

namespace ilumerio {
namespace {

std::atomic<int> g_Wake = -1;

void OnSignal(int) {
    const int interruptedError = errno;
    eventfd_write(g_Wake, 1);
    errno = interruptedError;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop)
    : m_Wake(eventfd(0, EFD_CLOEXEC)), m_Notifier(m_Wake.Get(), QSocketNotifier::Read) {
    QObject::connect(&m_Notifier, &QSocketNotifier::activated, [this, onStop = std::move(onStop)] {
        // Nothing reads the eventfd, so it stays readable and would wake the loop without end.
        m_Notifier.setEnabled(false);
        onStop();
    });
    g_Wake = m_Wake.Get();
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, OnSignal);
}

StopSignals::~StopSignals() {
    g_Wake = -1;
}

}  // namespace ilumerio
