#include "Client/web/WorkerThreads.h"

#include "platform/system/ThisThread.h"

namespace ilumerio {

void LowerQtWorkerThreads() {
    // As the kernel has them, cut to 15 bytes. The display's event reader stays, as a person's keys come through
    // it, and so does D-Bus's thread, through which a screen reader follows the window.
    SetBackgroundPriority({"QQmlThread", "QNetworkAccessM", "QLibProxyWrappe", "Thread (pooled)"});
}

}  // namespace ilumerio
