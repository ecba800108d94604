/*
 * Creates, finds, addresses and closes the client's windows, which are kept in a map by name.
 * Requests look up the frame and pass the work on to it, and do nothing when there is none. Frames
 * are added and removed on the UI thread, with the map's mutex held just for the change, while
 * SendToWindow may walk the map from another thread and only queues its text. A closed frame
 * leaves the map at once but is destroyed by a later task of the inbox.
 */
#include "Client/windows/WindowManager.h"

#include <algorithm>

#include "Client/protocol/Envelope.h"
#include "Client/windows/AutoAway.h"
#include "Client/windows/BaseFrame.h"
#include "Client/windows/Frontend.h"
#include "Client/windows/WindowListener.h"
#include "Client/windows/popups/Toasts.h"

namespace ilumerio {
namespace {

// The dot belongs to the test: a group chat, "CIM.", does not count as a chat here.
bool IsChatWindow(const std::string& name) {
    return name.starts_with("IM.") || name.starts_with("IMT.");
}

/// The kinds of window that are each about one contact, whose SIP id follows the key.
constexpr std::string_view kContactKinds[] = {"IM.", "IMT.", "WB."};

}  // namespace

// AutoAway is given the member, not the parameter, which has been moved from by then.
WindowManager::WindowManager(WindowContext context)
    : m_Context(std::move(context)),
      m_Toasts(std::make_unique<Toasts>()),
      m_AutoAway(std::make_unique<AutoAway>(m_Context, [this](const std::string& presence) {
          SendToWindow("MAIN", UiEvent("PRESENCECHANGED").Add("presence", presence).Xml());
      })) {}

// Defined here because the header only declares BaseFrame, Toasts and AutoAway, and a unique_ptr
// needs the whole type to delete it.
WindowManager::~WindowManager() = default;

void WindowManager::OpenWindow(const std::string& name, bool show, const std::optional<FramePlacement>& placement) {
    if (m_SigningOut) return;
    // For a window that is open already, the placement is ignored.
    if (BaseFrame* frame = FindWindowByName(name)) return show ? frame->Raise() : frame->hide();
    const WindowKind* kind = FindWindowKind(name);
    if (!kind) return;

    const bool placed = placement && !IsChatWindow(name);
    // A placement of size {0, 0} still gives its title, while the size stays that of the kind. A
    // chat takes neither from it.
    const bool sized = placed && placement->size.width > 0 && placement->size.height != 0;
    auto frame = std::make_unique<BaseFrame>(m_Context, *kind, name, sized ? placement->size : kind->size,
                                             [this, name] { CloseWindow(name); });
    frame->setWindowTitle(QString::fromStdString(placed ? placement->title : TitleOf(*kind, name)));

    // A further chat must not take the keyboard from the one being typed in.
    if (show && IsChatWindow(name) && !placement && CountChatWindows() > 0) {
        // The new frame is not in the map yet, so the count above is of other chats only.
        frame->showMinimized();
        frame->FlashTaskbar();
    } else if (show) {
        frame->Raise();
    }
    // The frame is built and shown before the lock is taken: showing it may run code that looks
    // windows up, and the mutex cannot be locked twice by one thread.
    const std::lock_guard lock(m_WindowsMutex);
    m_Windows[name] = std::move(frame);
}

void WindowManager::OpenWindow(const std::string& name, Opening opening) {
    // A further chat starts minimised and flashing whoever opens it; an open window is not hidden to be shown again.
    const bool open = IsOpen(name);
    // Must be worked out before the window is opened, or the new chat would count itself.
    const bool furtherChat = !open && IsChatWindow(name) && CountChatWindows() > 0;
    if (opening == Opening::ForUser || furtherChat || m_SigningOut) return OpenWindow(name);
    if (!open) OpenWindow(name, false);
    // Looked up again, since nothing was opened if no kind fits the name.
    if (BaseFrame* frame = FindWindowByName(name)) frame->Present();
}

void WindowManager::CloseWindow(const std::string& name) {
    if (name.empty()) {
        // OpenNames returns a copy, so CloseWindow can take entries out of the map during the
        // loop.
        for (const std::string& open : OpenNames()) {
            while (FindWindowByName(open)->CancelFileDialog()) {
            }
            // "MAIN" stays open, but its file dialogs have been cancelled above.
            if (open != "MAIN") CloseWindow(open);
        }
        return;
    }
    std::unique_lock lock(m_WindowsMutex);
    // Once the entry is out, SendToWindow can no longer find the frame. The lock is released
    // before the frame is hidden or the listener called, as either may come back here.
    auto entry = m_Windows.extract(name);
    lock.unlock();
    if (!entry) return;

    // The call may come from the frame's own close callback, so destroying the frame here would
    // pull it from under running code.
    m_Closed.emplace_back(std::move(entry.mapped()))->hide();
    // Each close adds one frame at the back and posts one removal from the front; as the inbox
    // keeps its order, the oldest frame goes first.
    m_Inbox.Post([this] { m_Closed.erase(m_Closed.begin()); });
    if (name == "MAIN") m_Context.listener.OnMainWindowClosed();
}

void WindowManager::HideWindow(const std::string& name) {
    if (BaseFrame* frame = FindWindowByName(name)) frame->hide();
}

// With two chats open, even the active window flashes; with one or none, only a window that is not
// active does.
void WindowManager::NotifyWindow(Attention attention, const std::string& name) {
    BaseFrame* frame = FindWindowByName(name);
    if (!frame) return;
    if (attention == Attention::Raise) {
        frame->Raise();
    } else if (CountChatWindows() > 1 || !frame->isActiveWindow()) {
        frame->FlashTaskbar();
    }
}

// The pointer is good for use on the UI thread, where frames are removed. Another thread may only
// compare it with null, as IsOpen does.
BaseFrame* WindowManager::FindWindowByName(const std::string& name) const {
    const std::lock_guard lock(m_WindowsMutex);
    const auto entry = m_Windows.find(name);
    return entry == m_Windows.end() ? nullptr : entry->second.get();
}

void WindowManager::SetSubject(const std::string& name, std::string subject) {
    if (BaseFrame* frame = FindWindowByName(name)) frame->SetSubject(std::move(subject));
}

bool WindowManager::IsAbout(const std::string& name, const std::string& subject) const {
    const BaseFrame* frame = FindWindowByName(name);
    return frame && frame->Subject() == subject;
}

void WindowManager::SetContactOf(const std::string& name, const std::string& sipId) {
    BaseFrame* frame = FindWindowByName(name);
    if (!frame) return;
    // Not null: OpenWindow makes no frame for a name without a kind.
    const WindowKind& kind = *FindWindowKind(name);
    frame->setWindowTitle(QString::fromStdString(sipId.empty() ? std::string(kind.title) : TitleAbout(kind, sipId)));
}

std::string WindowManager::TitleOf(const WindowKind& kind, const std::string& name) const {
    if (std::ranges::find(kContactKinds, kind.key) == std::end(kContactKinds)) return std::string(kind.title);
    // For "IM.bob" this leaves "bob", the id whose display name goes into the title.
    return TitleAbout(kind, name.substr(kind.key.size()));
}

std::string WindowManager::TitleAbout(const WindowKind& kind, const std::string& sipId) const {
    return GetDisplayName(sipId) + " – " + std::string(kind.title);
}

std::vector<std::string> WindowManager::OpenNames() const {
    const std::lock_guard lock(m_WindowsMutex);
    std::vector<std::string> names;
    for (const auto& entry : m_Windows)
        names.push_back(entry.first);
    return names;
}

ptrdiff_t WindowManager::CountChatWindows() const {
    return std::ranges::count_if(OpenNames(), IsChatWindow);
}

// Picks the frame's method by the kind of delivery, then posts it to each window that fits. The
// thumbnail pane is not a window of its own, so its address is turned into that of "MYALBUMS".
void WindowManager::SendToWindow(const std::string& name, const std::string& xml, Delivery delivery) {
    const bool toThumbnails = name == kThumbnailPane;
    const auto deliver = delivery == Delivery::Web ? &BaseFrame::Navigate
                         : toThumbnails            ? &BaseFrame::ShowThumbnails
                                                   : &BaseFrame::DeliverXml;
    const std::string target = toThumbnails ? "MYALBUMS" : name;
    // Every name starts with the empty string, which is how an empty name reaches all windows. A
    // web delivery without a name finds none.
    const bool byPrefix = delivery == Delivery::Prefix || (name.empty() && delivery != Delivery::Web);

    // Held while posting, so that no frame can be taken out and destroyed during the walk.
    const std::lock_guard lock(m_WindowsMutex);
    for (const auto& [open, frame] : m_Windows) {
        if (byPrefix ? open.starts_with(target) : open == target)
            frame->Post(std::bind_front(deliver, frame.get(), xml));
    }
}

WindowHandle WindowManager::GetScreenHandle(const std::string& name) const {
    const BaseFrame* frame = FindWindowByName(name);
    return frame ? frame->ScreenHandle() : 0;
}

WindowHandle WindowManager::GetSharePaneHandle(const std::string& name) const {
    const BaseFrame* frame = FindWindowByName(name);
    return frame ? frame->SharePaneHandle() : 0;
}

void WindowManager::StartFileDialog(const std::string& command, const std::string& xml, const std::string& windowName,
                                    const FileDialogOptions& options) {
    if (BaseFrame* frame = FindWindowByName(windowName)) frame->StartFileDialog(command, xml, options);
}

void WindowManager::CancelFileDialog(const std::string& windowName) {
    if (BaseFrame* frame = FindWindowByName(windowName)) frame->CancelFileDialog();
}

void WindowManager::ShowContextMenu(int x, int y, const std::string& menuXml) {
    if (BaseFrame* frame = FindWindowByName("MAIN")) frame->StartContextMenu(x, y, menuXml);
}

void WindowManager::CloseContextMenu() {
    if (BaseFrame* frame = FindWindowByName("MAIN")) frame->EndContextMenu();
}

void WindowManager::ShowToast(const std::string& sipId) {
    if (sipId.empty()) return m_Toasts->CloseAll();
    ShowToastText(GetDisplayName(sipId) + " is Online.", ToastTone::Notice);
}

void WindowManager::ShowToastText(const std::string& text, ToastTone tone) {
    // Show comes first in the condition, so the text is shown whatever the tone; the sound also
    // needs Show to return true.
    if (m_Toasts->Show(text) && tone == ToastTone::Notice) m_Context.listener.PlayOnlineTone();
}

void WindowManager::SetAutoAwayTimer(bool on) {
    m_AutoAway->SetActive(on);
}

std::string WindowManager::GetWebServiceToken() const {
    return m_Context.frontend.WebServiceToken();
}

}  // namespace ilumerio
