#include "Client/web/WorkerThreads.h"

#include "platform/system/ThisThread.h"

namespace ilumerio {

void LowerQtWorkerThreads() {
    // As the kernel has them, cut to 15 bytes. The display's event reader stays: a person's keys come through it.
    SetBackgroundPriority({"QQmlThread", "QNetworkAccessM", "QDBusConnection", "QLibProxyWrappe", "Thread (pooled)"});
}

}  // namespace ilumerio
