#include "platform/desktop/IdleTime.h"

#include <X11/extensions/scrnsaver.h>

#include "platform/system/Handle.h"

namespace ilumerio {

std::chrono::milliseconds GetIdleTime() {
    const Handle<Display, XCloseDisplay> display(XOpenDisplay(nullptr));
    int eventBase = 0;
    int errorBase = 0;
    XScreenSaverInfo info{};
    if (display && XScreenSaverQueryExtension(display.get(), &eventBase, &errorBase)) {
        XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), &info);
    }
    return std::chrono::milliseconds(info.idle);
}

}  // namespace ilumerio
