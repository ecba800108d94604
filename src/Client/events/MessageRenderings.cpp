/*
 * Shows what arrives as text: chat lines, whiteboard strokes, typing notices, the balance,
 * undelivered messages and group chat. The sender's id, or the group chat's, picks the window, and
 * a window that is opened here for a chat or a whiteboard gets its parameters before the content.
 */
#include "Client/common/Conversations.h"
#include "Client/events/Renderings.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

// An open window needs only the line. A new one first has to learn who is talking, and afterwards
// gets the feature bits and the buddy's picture.
void ShowChatLine(const RenderContext& ui, const IMNoticeMessage& event) {
    const std::string window = "IM." + event.From;
    const std::string me = ui.app.Engine().GetOwnSipId();
    UiEvent line("IM");
    line.Add("whoami", me).Add("buddy", event.From).Add("imdata", event.Message);

    if (ui.windows.IsOpen(window)) {
        ui.Send(window, line);
        if (!event.IsBuddy) ui.Send(window, UiEvent("NOTABUDDY"));
    } else {
        const std::string params = ImParams(ui.windows, me, event.From);
        ui.windows.OpenWindow(window, Opening::ForPeer);
        ui.windows.SendToWindow(window, params);
        if (!event.IsBuddy) ui.Send(window, UiEvent("NOTABUDDY"));
        ui.windows.SendToWindow(window, params);
        ui.Send(window, line);
        ui.Send(window, UiEvent("FEATUREMAP").Add("feature", ui.app.Engine().GetFeatureBits()));
        ShowPictureInChat(ui.windows, event.From);
    }
    // Done for both branches, so a line in a window that was already open also draws attention.
    ui.windows.NotifyWindow(Attention::Flash, window);
}

void ShowStrokes(const RenderContext& ui, const IMNoticeMessage& event) {
    const std::string window = "WB." + event.From;
    // Checked here because OpenWhiteboard would raise an open window, and strokes would then bring
    // it to the front each time.
    if (!ui.windows.IsOpen(window))
        OpenWhiteboard(ui.windows, ui.app.Engine().GetOwnSipId(), event.From, Opening::ForPeer);
    ui.Send(window, UiEvent("WHITEBOARDDATA").Add("wbdata", event.Message));
}

void ShowUndelivered(const RenderContext& ui, const IMNoticeMessage& event) {
    // Encoded once for both receivers, whereas an incoming chat line passes its message on as it
    // is.
    const std::string text = Base64Encode(event.Message);
    ui.Send("IM." + event.From, UiEvent("UDIM").Add("buddy", event.From).Add("imdata", text));
    ui.Send("MAIN", UiEvent("IMOFFLINE").Add("imdata", text).Add("buddy", event.From));
}

}  // namespace

void Render(const RenderContext& ui, const IMNoticeMessage& event) {
    switch (event.Code) {
    case IMNoticeCode::Chat:
        return ShowChatLine(ui, event);
    case IMNoticeCode::Whiteboard:
        return ShowStrokes(ui, event);
    case IMNoticeCode::Typing:
        // Any text but exactly "ACTIVE" switches the typing sign off.
        return ui.Send("IM." + event.From, UiEvent("SHOWTYPING").Add("mode", event.Message == "ACTIVE" ? "on" : "off"));
    case IMNoticeCode::Balance:
        // This code uses the fields differently: `From` holds the balance and `Message` the
        // expiry, so there is no sender.
        return ui.Send("MAIN", UiEvent("BALANCE").Add("balance", event.From).Add("expiry", event.Message));
    case IMNoticeCode::Offline:
        return ShowUndelivered(ui, event);
    }
}

void Render(const RenderContext& ui, const GroupChatUiMessage& event) {
    const std::string window = "CIM." + event.GroupChatId;
    if (event.OpenWindow) ui.windows.OpenWindow(window, Opening::ForPeer);
    // Empty data stands for the end of the chat. CloseSaying stays silent if the user has closed
    // the window before.
    if (event.Data.empty()) {
        ui.CloseSaying(window, "The host ended the group chat.");
    } else {
        ui.Send(window, UiEvent(event.Command).Raw(event.Data));
    }
}

}  // namespace ilumerio
