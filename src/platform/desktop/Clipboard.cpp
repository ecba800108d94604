#include "platform/desktop/Clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <utility>

#include "platform/desktop/Latin1.h"
#include "platform/system/Handle.h"

namespace ilumerio::desktop {
namespace {

constexpr long kMaxTextWords = 1 << 20;
constexpr size_t kMaxTextSize = 4 * kMaxTextWords;

/// A property, deleted as it is read, which tells its owner to go on. None when it is too long to be read whole.
struct TextProperty {
    Atom type = None;
    int format = 0;
    std::string bytes;  ///< Of 8-bit items only.
};

std::optional<TextProperty> TakeTextProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long size = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, kMaxTextWords, True, AnyPropertyType, &type, &format, &size, &rest,
                       &data);
    const Handle<unsigned char, XFree> owner(data);
    if (!data || rest != 0) return std::nullopt;
    return TextProperty{type, format, format == 8 ? std::string(data, data + size) : std::string()};
}

}  // namespace

Clipboard::Clipboard(const XConnection& connection)
    : m_Connection(connection),
      m_Selection(connection.AtomOf("CLIPBOARD")),
      m_Utf8(connection.AtomOf("UTF8_STRING")),
      m_Incr(connection.AtomOf("INCR")),
      m_Window(XCreateSimpleWindow(connection.Get(), connection.Root(), 0, 0, 1, 1, 0, 0, 0)) {
    // Each instalment of a large text is a new value of the property.
    XSelectInput(connection.Get(), m_Window, PropertyChangeMask);
    int errors = 0;
    XFixesQueryExtension(connection.Get(), &m_FixesEvents, &errors);
    XFixesSelectSelectionInput(connection.Get(), m_Window, m_Selection, XFixesSetSelectionOwnerNotifyMask);
}

Clipboard::~Clipboard() {
    XDestroyWindow(m_Connection.Get(), m_Window);
}

void Clipboard::SetText(std::string text) {
    m_OwnText = std::move(text);
    XSetSelectionOwner(m_Connection.Get(), m_Selection, m_Window, CurrentTime);
    XFlush(m_Connection.Get());
}

void Clipboard::OnEvent(const XEvent& event) {
    if (event.type == m_FixesEvents + XFixesSelectionNotify) {
        const Window owner = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).owner;
        // What the last owner still hands over is stale, and its instalments would take the new owner's answer.
        m_Instalments.reset();
        if (owner != None && owner != m_Window) Ask(m_Utf8);
    } else if (event.type == SelectionRequest) {
        Serve(event);
    } else if (event.type == SelectionNotify && event.xselection.property != None) {
        Receive();
    } else if (event.type == SelectionNotify && event.xselection.target == m_Utf8) {
        Ask(XA_STRING);
    } else if (event.type == PropertyNotify && event.xproperty.window == m_Window &&
               event.xproperty.atom == m_Selection && event.xproperty.state == PropertyNewValue) {
        ReceiveInstalment();
    }
}

std::optional<std::string> Clipboard::TakeCopiedText() {
    return std::exchange(m_CopiedText, {});
}

void Clipboard::Ask(Atom type) const {
    XConvertSelection(m_Connection.Get(), m_Selection, type, m_Selection, m_Window, CurrentTime);
}

void Clipboard::Receive() {
    m_Instalments.reset();
    std::optional<TextProperty> property = TakeTextProperty(m_Connection.Get(), m_Window, m_Selection);
    if (!property) return;
    // Deleting the property has asked for the first instalment.
    if (property->type == m_Incr) {
        m_Instalments = Instalments{};
    } else if (property->format == 8) {
        Accept(property->type, std::move(property->bytes));
    }
}

void Clipboard::ReceiveInstalment() {
    if (!m_Instalments) return;
    std::optional<TextProperty> property = TakeTextProperty(m_Connection.Get(), m_Window, m_Selection);
    if (!property || property->format != 8) return;
    Instalments& instalments = *m_Instalments;
    if (property->bytes.empty()) {
        Instalments done = std::move(*std::exchange(m_Instalments, {}));
        if (!done.tooLarge) Accept(done.type, std::move(done.text));
        return;
    }
    // The owner goes on while the property is deleted, so a text too large is still taken to its end, and dropped.
    instalments.type = property->type;
    instalments.tooLarge = instalments.tooLarge || instalments.text.size() + property->bytes.size() > kMaxTextSize;
    if (!instalments.tooLarge) instalments.text += property->bytes;
}

void Clipboard::Accept(Atom type, std::string received) {
    if (type != m_Utf8 && type != XA_STRING) return;
    std::string text = type == m_Utf8 ? Utf8ToLatin1(received) : std::move(received);
    // A clipboard manager takes over what was set here, which is not news.
    if (text == m_OwnText) return;
    m_OwnText.clear();
    m_CopiedText = std::move(text);
}

void Clipboard::Serve(const XEvent& event) const {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Atom property = request.property != None ? request.property : request.target;
    const auto put = [&](Atom type, int format, const void* data, size_t count) {
        XChangeProperty(m_Connection.Get(), request.requestor, property, type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), static_cast<int>(count));
    };
    const Atom targets[] = {m_Connection.AtomOf("TARGETS"), m_Utf8, XA_STRING};
    if (request.target == targets[0]) {
        put(XA_ATOM, 32, targets, std::size(targets));
    } else if (request.target == m_Utf8 || request.target == XA_STRING) {
        const std::string text = request.target == m_Utf8 ? Latin1ToUtf8(m_OwnText) : m_OwnText;
        put(request.target, 8, text.data(), text.size());
    } else {
        property = None;
    }
    XEvent reply{.xselection = {.type = SelectionNotify,
                                .requestor = request.requestor,
                                .selection = request.selection,
                                .target = request.target,
                                .property = property,
                                .time = request.time}};
    XSendEvent(m_Connection.Get(), request.requestor, False, NoEventMask, &reply);
}

}  // namespace ilumerio::desktop
