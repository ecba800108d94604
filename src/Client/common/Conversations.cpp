/*
 * Sets up chat and whiteboard windows: it builds their first events from the user's and the
 * buddy's SIP ids, and sends the picture and whiteboard ones through the window manager.
 */
#include "Client/common/Conversations.h"

#include "Client/common/Pictures.h"
#include "Client/protocol/Envelope.h"
#include "Client/windows/WindowManager.h"

namespace ilumerio {
namespace {

UiEvent Introduction(std::string_view name, const WindowManager& windows, const std::string& me,
                     const std::string& buddy) {
    UiEvent event(name);
    event.Add("whoami", me).Add("buddy", buddy).Add("dinfo", windows.GetDisplayName(buddy));
    return event;
}

}  // namespace

std::string ImParams(const WindowManager& windows, const std::string& me, const std::string& buddy) {
    return Introduction("IMPARAMS", windows, me, buddy).Add("mydisplayinfo", windows.GetDisplayName(me)).Xml();
}

void ShowPictureInChat(WindowManager& windows, const std::string& buddy) {
    if (const auto url = PictureUrlOf(buddy)) {
        windows.SendToWindow("IM." + buddy, UiEvent("BUDDYCUSTOMPICPATH").Add("path", *url).Xml());
    }
}

void OpenWhiteboard(WindowManager& windows, const std::string& me, const std::string& buddy, Opening opening) {
    const std::string window = "WB." + buddy;
    // Asked before OpenWindow, since afterwards a new window could not be told from one that was
    // merely raised.
    const bool wasOpen = windows.IsOpen(window);
    windows.OpenWindow(window, opening);
    if (wasOpen) return;
    windows.SendToWindow(window, Introduction("WHITEBOARDPARAMS", windows, me, buddy).Xml());
    // Both sides compare the same two ids, so one leads: with "anna" and "ben", Ben's client gets
    // true and Anna's false.
    windows.SendToWindow(window, UiEvent("WHITEBOARDSTATE").Add("buddy", buddy).AddFlag("leads", me >= buddy).Xml());
}

}  // namespace ilumerio
