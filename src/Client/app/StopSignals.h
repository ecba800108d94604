#pragma once

#include <QSocketNotifier>
#include <functional>

#include "platform/system/FileDescriptor.h"

namespace ilumerio {

/// Brings the first SIGTERM, SIGINT or SIGHUP to the event loop. One for each process.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();

private:
    const FileDescriptor m_Wake;
    QSocketNotifier m_Notifier;
};

}  // namespace ilumerio
