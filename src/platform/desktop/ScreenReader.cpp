#include "platform/desktop/ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "platform/system/Handle.h"

namespace ilumerio::desktop {
namespace {

/// Beyond this, the round trips cost more than fetching everything between the rectangles.
constexpr size_t kMaxSeparateFetches = 16;

void DestroyImage(XImage* image) {
    XDestroyImage(image);
}

/// The X server of a Wayland session sees only its own clients' windows, and its root window is blank.
bool IsWayland(Display* display) {
    int count = 0;
    const Handle<XIDeviceInfo, XIFreeDeviceInfo> devices(XIQueryDevice(display, XIAllDevices, &count));
    return devices && std::any_of(devices.get(), devices.get() + count, [](const XIDeviceInfo& device) {
               return std::string_view(device.name).starts_with("xwayland-");
           });
}

uint32_t Component(unsigned long pixel, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    return ((pixel & mask) >> shift) * 255 / (mask >> shift);
}

/// Four pixels, which the processor takes at once.
using FourPixels = uint32_t __attribute__((vector_size(16)));

/// The screen's own pixels without their unused byte, four at a time: this is most of the reading of a whole screen.
void CopyColours(const uint32_t* source, std::span<uint32_t> row) {
    constexpr size_t kStep = sizeof(FourPixels) / sizeof(uint32_t);
    size_t i = 0;
    for (; i + kStep <= row.size(); i += kStep) {
        FourPixels pixels;
        std::memcpy(&pixels, source + i, sizeof pixels);
        pixels &= ~kOpaque;
        std::memcpy(&row[i], &pixels, sizeof pixels);
    }
    for (; i < row.size(); ++i)
        row[i] = source[i] & ~kOpaque;
}

void CopyRow(XImage& image, int x, int y, std::span<uint32_t> row) {
    if (image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.byte_order == LSBFirst) {
        CopyColours(reinterpret_cast<const uint32_t*>(image.data + ptrdiff_t{y} * image.bytes_per_line) + x, row);
        return;
    }
    for (uint32_t& target : row) {
        const unsigned long pixel = XGetPixel(&image, x++, y);
        target = Component(pixel, image.red_mask) << 16 | Component(pixel, image.green_mask) << 8 |
                 Component(pixel, image.blue_mask);
    }
}

/// From a pixel whose colour is multiplied by its alpha.
uint32_t OpaqueOrNothing(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    if (alpha < 128) return 0;
    uint32_t colour = kOpaque;
    for (const int shift : {0, 8, 16})
        colour |= std::min((pixel >> shift & 0xFF) * 255 / alpha, 255U) << shift;
    return colour;
}

}  // namespace

struct ScreenReader::SharedMemory {
    SharedMemory(Display* server, size_t bytes) : display(server), size(bytes) {
        if (!XShmQueryExtension(display)) return;
        segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment.shmid < 0) return;
        void* address = shmat(segment.shmid, nullptr, 0);
        if (reinterpret_cast<intptr_t>(address) != -1) {
            segment.shmaddr = static_cast<char*>(address);
            XShmAttach(display, &segment);
            XSync(display, False);
        }
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }

    /// Gives the segment its pages without touching what they hold, so that neither reading it nor the server's
    /// first writing into it waits for the kernel to find and clear them.
    void Prepare() const {
        if (segment.shmaddr) madvise(segment.shmaddr, size, MADV_POPULATE_WRITE);
    }

    ~SharedMemory() {
        if (!segment.shmaddr) return;
        XShmDetach(display, &segment);
        shmdt(segment.shmaddr);
    }

    /// Null when the server cannot reach our memory, as on another machine.
    XImage* Fetch(const Rect& area) {
        if (!segment.shmaddr) return nullptr;
        const int screen = DefaultScreen(display);
        Handle<XImage, DestroyImage> image(XShmCreateImage(display, DefaultVisual(display, screen),
                                                           DefaultDepth(display, screen), ZPixmap, segment.shmaddr,
                                                           &segment, area.Width(), area.Height()));
        const bool fetched =
            image && XShmGetImage(display, DefaultRootWindow(display), image.get(), area.left, area.top, AllPlanes);
        return fetched ? image.release() : nullptr;
    }

    Display* display;
    size_t size;
    XShmSegmentInfo segment{};
};

std::unique_ptr<ScreenReader> ScreenReader::Open(const XConnection& connection) {
    Display* display = connection.Get();
    int unused = 0;
    for (const char* extension : {"DAMAGE", "XFIXES", "XTEST", "XInputExtension", "XKEYBOARD", "SHAPE"}) {
        if (!XQueryExtension(display, extension, &unused, &unused, &unused)) return nullptr;
    }
    // From 2.1 on, raw events arrive even while another program has grabbed the device.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || IsWayland(display)) return nullptr;
    if (DefaultVisual(display, DefaultScreen(display))->c_class != TrueColor) return nullptr;
    return std::make_unique<ScreenReader>(connection);
}

ScreenReader::ScreenReader(const XConnection& connection) : m_Connection(connection) {
    Display* display = connection.Get();
    XSelectInput(display, connection.Root(), StructureNotifyMask | SubstructureNotifyMask);
    m_Bounds = {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    m_Memory = std::make_unique<SharedMemory>(display, sizeof(uint32_t) * m_Bounds.Area());

    int errors = 0;
    XDamageQueryExtension(display, &m_DamageEvents, &errors);
    XFixesQueryExtension(display, &m_FixesEvents, &errors);
    m_Damage = XDamageCreate(display, connection.Root(), XDamageReportNonEmpty);
    m_DamagedParts = XFixesCreateRegion(display, nullptr, 0);
    XFixesSelectCursorInput(display, connection.Root(), XFixesDisplayCursorNotifyMask);
}

ScreenReader::~ScreenReader() {
    XDamageDestroy(m_Connection.Get(), m_Damage);
    XFixesDestroyRegion(m_Connection.Get(), m_DamagedParts);
}

void ScreenReader::Prepare() const {
    m_Memory->Prepare();
}

void ScreenReader::Read(const ScreenRegion& region, Image& target) {
    const ScreenRegion onScreen = ScreenRegion(m_Bounds).Intersect(region);
    const std::vector<Rect> parts = onScreen.GetRects();
    if (parts.size() > kMaxSeparateFetches) return Fetch(onScreen.Bounds(), parts, target);
    for (const Rect& part : parts)
        Fetch(part, {part}, target);
}

void ScreenReader::Fetch(const Rect& area, const std::vector<Rect>& parts, Image& target) {
    Handle<XImage, DestroyImage> image(m_Memory->Fetch(area));
    if (!image) {
        image.reset(XGetImage(m_Connection.Get(), m_Connection.Root(), area.left, area.top, area.Width(), area.Height(),
                              AllPlanes, ZPixmap));
    }
    for (const Rect& part : parts) {
        if (!image) target.Fill(part, 0);
        for (int y = part.top; image && y < part.bottom; ++y)
            CopyRow(*image, part.left - area.left, y - area.top, std::span(target.At(part.left, y), part.Width()));
    }
}

Point ScreenReader::Pointer() const {
    Window window = None;
    Point position;
    int unused = 0;
    unsigned buttons = 0;
    XQueryPointer(m_Connection.Get(), m_Connection.Root(), &window, &window, &position.x, &position.y, &unused, &unused,
                  &buttons);
    return position;
}

CursorImage ScreenReader::ReadCursor() const {
    const Handle<XFixesCursorImage, XFree> cursor(XFixesGetCursorImage(m_Connection.Get()));
    if (!cursor) return {};
    CursorImage shape{Image(cursor->width, cursor->height), {cursor->xhot, cursor->yhot}};
    std::transform(cursor->pixels, cursor->pixels + shape.image.pixels.size(), shape.image.pixels.begin(),
                   OpaqueOrNothing);
    return shape;
}

void ScreenReader::OnEvent(const XEvent& event) {
    m_Damaged |= event.type == m_DamageEvents + XDamageNotify;
    m_Changes.cursor |= event.type == m_FixesEvents + XFixesCursorNotify;
    for (const int type : {ConfigureNotify, MapNotify, UnmapNotify, DestroyNotify, CirculateNotify, ReparentNotify})
        m_Changes.windows |= event.type == type;
    if (event.type == ConfigureNotify && event.xconfigure.window == m_Connection.Root()) {
        m_Changes.size |= Rect{0, 0, event.xconfigure.width, event.xconfigure.height} != m_Bounds;
    }
}

ScreenReader::Changes ScreenReader::TakeChanges() {
    if (std::exchange(m_Damaged, false)) {
        XDamageSubtract(m_Connection.Get(), m_Damage, None, m_DamagedParts);
        int count = 0;
        const Handle<XRectangle, XFree> parts(XFixesFetchRegion(m_Connection.Get(), m_DamagedParts, &count));
        for (const XRectangle& part : std::span(parts.get(), count))
            m_Changes.pixels.AddRect(Rect::At(part.x, part.y, part.width, part.height));
    }
    return std::exchange(m_Changes, {});
}

}  // namespace ilumerio::desktop
