#include "platform/desktop/XConnection.h"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/system/Handle.h"

namespace ilumerio::desktop {
namespace {

constexpr long kMaxNumbers = 1024;
constexpr int kMaxEventsAtOnce = 1024;

}  // namespace

std::unique_ptr<XConnection> XConnection::Open(const std::string& displayName) {
    // Xlib's own handler ends the process, and other programs' windows vanish at any time.
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); });

    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    return display ? std::make_unique<XConnection>(display) : nullptr;
}

XConnection::XConnection(Display* display) : m_Display(display, XCloseDisplay) {}

WindowId XConnection::Root() const {
    return DefaultRootWindow(Get());
}

int XConnection::Descriptor() const {
    return ConnectionNumber(Get());
}

unsigned long XConnection::AtomOf(const char* name) const {
    return XInternAtom(Get(), name, False);
}

std::vector<uint32_t> XConnection::Numbers(WindowId window, const char* property) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(Get(), window, AtomOf(property), 0, kMaxNumbers, False, AnyPropertyType, &type, &format, &count,
                       &rest, &data);
    const Handle<unsigned char, XFree> owner(data);
    if (!data || format != 32) return {};
    const auto* numbers = reinterpret_cast<const unsigned long*>(data);
    return {numbers, numbers + count};
}

bool XConnection::HasEvents() const {
    return XPending(Get()) > 0;
}

void XConnection::ReadEvents(const std::function<void(XEvent&)>& handle) const {
    for (int count = 0; count < kMaxEventsAtOnce && HasEvents(); ++count) {
        XEvent event;
        XNextEvent(Get(), &event);
        handle(event);
    }
}

void XConnection::Exclusively(const std::function<void()>& work) const {
    XGrabServer(Get());
    work();
    XUngrabServer(Get());
    XFlush(Get());
}

}  // namespace ilumerio::desktop
