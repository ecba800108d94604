#include "Client/events/Renderings.h"

namespace ilumerio {
namespace {

using enum SessionCode;

bool IsOver(SessionCode code) {
    return code == SessionEnded || code == SessionRejected || code == SessionCancelled;
}

/// " from <name>", or nothing when the event does not say who.
std::string FromWhom(const RenderContext& ui, const std::string& sipId) {
    return sipId.empty() ? "" : " from " + ui.NameOf(sipId);
}

UiEvent AboutSession(std::string_view name, const std::string& sipId, const std::string& callId) {
    UiEvent event(name);
    event.Add("sipid", sipId).Add("callid", callId);
    return event;
}

/// To the main window, which lists what the user shows; with `reason` `lost` when the connection broke.
UiEvent ShareEnded(std::string_view name, const SessionEvent& event) {
    UiEvent ended(name);
    ended.Add("callid", event.CallId);
    if (event.PeerLost) ended.Add("reason", "lost");
    return ended;
}

/// What the viewer is told of the end: `orderly`, unless the connection to the peer broke.
std::string ViewEnded(const RenderContext& ui, const SessionEvent& event, std::string_view lost, std::string orderly) {
    if (!event.PeerLost || event.From.empty()) return orderly;
    return "The connection to " + ui.NameOf(event.From) + " was lost, so " + std::string(lost);
}

void RenderAppShare(const RenderContext& ui, const SessionEvent& event) {
    const std::string window = "APPS." + event.CallId;
    if (event.Code == SessionOffered) {
        ui.OpenAndSend(
            window, AboutSession("LOADAPPSHAREPARAMS", event.From, event.CallId).Add("display", ui.NameOf(event.From)));
    } else if (event.Code == SessionEnded || event.Code == SessionRejected) {
        ui.Send("MAIN", ShareEnded("APPSHAREENDED", event));
        ui.CloseSaying(window, ViewEnded(ui, event, "the shared window is no longer shown.",
                                         "The shared window" + FromWhom(ui, event.From) + " is no longer shown."));
    }
}

void RenderDesktopShare(const RenderContext& ui, const SessionEvent& event) {
    const std::string window = "DSHARE." + event.CallId;
    if (event.Code == SessionOffered) {
        ui.OpenAndSend("DSREQUEST", AboutSession("LOADDESKTOPSHAREPARAMS", event.From, event.CallId));
        ui.windows.SetSubject("DSREQUEST", event.CallId);
    } else if (event.Code == SessionStarted) {
        ui.Send(window, UiEvent("DESKTOPSHARESTARTED").Add("callid", event.CallId).Add("sipid", event.From));
    } else if (event.Code == SessionEnded || event.Code == SessionRejected) {
        // A refusal and an orderly end look alike here.
        ui.Send("MAIN", ShareEnded("DESKTOPSHAREENDED", event));
        ui.CloseSaying(window,
                       ViewEnded(ui, event, "the desktop share has ended.",
                                 "The desktop share" + FromWhom(ui, event.From) + " was declined or has ended."));
        // The request window may show another request by now, which closing it would decline unseen.
        if (ui.windows.IsAbout("DSREQUEST", event.CallId))
            ui.CloseSaying("DSREQUEST", "The request for your desktop was withdrawn.");
    }
}

void RenderFileTransfer(const RenderContext& ui, const SessionEvent& event) {
    const ShareInfo& share = event.Share;
    const auto show = [&](std::string_view direction, std::initializer_list<std::string_view> buttons) {
        UiEvent item = AboutSession("FILETRANSFERITEM", share.From, event.CallId);
        item.Add("filename", share.Path).Add("filepath", share.Path).Add("direction", direction).Add("progress", "");
        item.Open("buttons");
        for (const std::string_view button : buttons)
            item.Add("name", button);
        item.Close().Add("display", ui.NameOf(share.From));
        if (event.Code == SessionOffered) item.Add("size", share.FileSize);
        if (event.DiskFull) item.Add("error", "diskfull");
        if (event.Code != SessionStarted) ui.windows.OpenWindow("FILETRANSFER");
        ui.Send("FILETRANSFER", item);
    };
    switch (event.Code) {
    case SessionOffered:
        return show("Receiving", {"Accept", "Reject"});
    case SessionStarted:
        return show(share.Extra, {"Cancel"});
    case SessionEnded:
        return show("", {"Open"});
    case SessionRejected:
        return show(share.Extra == "Sender" ? "Cancelled" : "Rejected", {});
    case SessionCancelled:
        return show("Cancelled", {});
    default:
        return;
    }
}

/// `medium` is "AUDIO" or "VIDEO".
void RenderStream(const RenderContext& ui, const SessionEvent& event, const std::string& medium) {
    const std::string window = medium.front() + ("STREAM." + event.CallId);
    const ShareInfo& share = event.Share;
    if (event.Code == SessionOffered) {
        ui.OpenAndSend(window, AboutSession(medium + "STREAMINGPARAMS", share.From, event.CallId)
                                   .Add("file", share.Path)
                                   .Add("status", "Incoming")
                                   .Add("type", "receiver")
                                   .Add("display", ui.NameOf(share.From)));
    } else if (event.Code == SessionStarted) {
        ui.Send(window, AboutSession(medium + "STREAMINGSTATUS", share.From, event.CallId)
                            .Add("status", "Streaming")
                            .Add("percent", "0"));
    } else if (IsOver(event.Code)) {
        const std::string from = FromWhom(ui, share.From);
        // Short enough for a toast; the sender is told which kinds can be streamed. Only a film is found unplayable.
        ui.CloseSaying(window, event.Unplayable ? "The film" + from + " is of a kind that cannot be streamed."
                                                : "The stream" + from + " has ended.");
        // The sender has no window of its own, and says the same in the main window.
        UiEvent stopped(medium + "STREAMINGSTOPPED");
        stopped.Add("callid", event.CallId);
        if (event.Unplayable) stopped.Add("reason", "unplayable");
        ui.Send("MAIN", stopped);
    }
}

void RenderAlbumShare(const RenderContext& ui, const SessionEvent& event) {
    const std::string window = "ALBUM." + event.CallId;
    const ShareInfo& share = event.Share;
    if (event.Code == SessionOffered) {
        ui.OpenAndSend(window, AboutSession("LOADALBUMSHAREPARAMS", share.From, event.CallId)
                                   .Add("name", share.Path)
                                   .Add("numberoffiles", share.FileSize)
                                   .Add("display", ui.NameOf(share.From)));
    } else if (IsOver(event.Code)) {
        UiEvent stopped("ALBUMSHARESTOPPED");
        stopped.Add("callid", event.CallId);
        ui.Send("MAIN", stopped);
        // The pictures that did arrive stay in view, with the reason why no more will.
        if (event.DiskFull) return ui.Send(window, stopped.Add("reason", "diskfull"));
        ui.CloseSaying(window, "The album" + FromWhom(ui, share.From) + " has closed.");
    }
}

}  // namespace

void Render(const RenderContext& ui, const SessionEvent& event) {
    // The notices of an application-sharing conference name its service too, yet they are about the conference.
    if (event.ConfSession != ConferenceKind::None) return RenderCall(ui, event);
    switch (event.Service) {
    case CollabType::Call:
        return RenderCall(ui, event);
    case CollabType::AppShare:
        return RenderAppShare(ui, event);
    case CollabType::FileTransfer:
        return RenderFileTransfer(ui, event);
    case CollabType::DesktopShare:
        return RenderDesktopShare(ui, event);
    case CollabType::AudioStream:
        return RenderStream(ui, event, "AUDIO");
    case CollabType::VideoStream:
        return RenderStream(ui, event, "VIDEO");
    case CollabType::AlbumShare:
        return RenderAlbumShare(ui, event);
    }
}

}  // namespace ilumerio
