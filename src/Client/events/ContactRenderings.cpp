/*
 * Shows what happens to contacts: presence, requests, removals and the data that buddies send.
 * Most of it becomes events for the main window, with copies to the chat or list window concerned.
 * It also keeps the picture cache in step by removing files that no longer hold, and closes or
 * updates the sessions that a contact's leaving affects.
 */
#include "Client/common/Pictures.h"
#include "Client/events/Renderings.h"
#include "platform/system/Files.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

void ShowPictureChange(const RenderContext& ui, const BuddyDataEvent& event) {
    // Removed for every action, so PictureUrlOf finds nothing outdated while a new picture is
    // being fetched.
    RemoveFile(PictureFileOf(event.From));
    if (event.Action == "add") {
        // An added picture is not here yet: the main window is asked to get it, and the chat
        // window hears nothing at this point.
        ui.Send("MAIN", UiEvent("GETBUDDYCUSTOMPICS").Add("sipid0", event.From));
    } else if (event.Action == "delete") {
        ui.Send("MAIN", UiEvent("BUDDYCUSTOMPICPATH").Add("sipid", event.From).Add("path", ""));
        ui.Send("IM." + event.From, UiEvent("BUDDYCUSTOMPICPATH").Add("path", ""));
    }
}

// `update` names the event for both windows, and `what` only fills the toast: "voice message"
// gives "New voice message from" and the sender's name.
void AnnounceMessage(const RenderContext& ui, std::string_view update, const std::string& listWindow,
                     const std::string& what, const std::string& sender) {
    ui.Send("MAIN", UiEvent(update));
    ui.Send(listWindow, UiEvent(update));
    ui.windows.ShowToastText("New " + what + " from " + ui.NameOf(sender), ToastTone::Notice);
}

/// A guest hears from the host who else has come or gone.
void ShowOtherGuest(const RenderContext& ui, const BuddyDataEvent& event, const std::string& window,
                    std::string_view joined, std::string_view left) {
    // Other actions have to stop here, because the choice below would report anything but "joined"
    // as a departure.
    if (event.Action != "joined" && event.Action != "left") return;
    // The guest is named by `Data`; `From` is not shown.
    ui.Send(window, UiEvent(event.Action == "joined" ? joined : left).Add("dinfo", ui.NameOf(event.Data)));
}

}  // namespace

void Render(const RenderContext& ui, const PresenceMessage& event) {
    // Without a sender there is no contact to look up, so only the main window is told and the
    // steps below are skipped.
    if (event.From.empty()) return ui.Send("MAIN", UiEvent("PRESENCECHANGED").Add("presence", event.Presence));

    if (event.Presence == "Online") ui.Send("MAIN", UiEvent("CANSHOWTOAST").Add("sipid", event.From));
    ui.Send("", UiEvent("PRESENCE").Add("sipid", event.From).Add("State", event.Presence));
    if (event.Presence == "Offline") {
        ui.CloseSaying("WB." + event.From, "The whiteboard closed: " + ui.NameOf(event.From) + " went offline.");
    }
}

void Render(const RenderContext& ui, const AuthRequestMessage& event) {
    // BUDDY_CONFIRM needs both: no `Auth` and an empty `Aid`. With `Auth` false and an `Aid` of
    // "7" this is still an AUTH_REQUEST, carrying that AID, and the picture is requested below as
    // well.
    UiEvent request(event.Auth || !event.Aid.empty() ? "AUTH_REQUEST" : "BUDDY_CONFIRM");
    request.Add("sipid", event.From);
    if (!event.Aid.empty()) request.Add("AID", event.Aid);
    ui.Send("MAIN", request);
    if (!event.Auth) ui.Send("MAIN", UiEvent("GETBUDDYCUSTOMPICS").Add("sipid", event.From));
}

void Render(const RenderContext& ui, const BuddyOpMessage& event) {
    switch (event.Op) {
    case BuddyOp::Accepted:
        return ui.Send("MAIN", UiEvent("P2P_CONTACT_ACCEPTED").Add("SIPID", event.Buddy));
    case BuddyOp::Removed:
        // Otherwise the old picture would show again if the same id were added later.
        RemoveFile(PictureFileOf(event.Buddy));
        ui.Send("IM." + event.Buddy, UiEvent("BUDDYDELETED"));
        return ui.Send("MAIN", UiEvent("BUDDY_CONFIRMDELETE").Add("sipid", event.Buddy));
    case BuddyOp::AuthorizationRemoved:
        return ui.Send("MAIN", UiEvent("BUDDY_REMOVEAUTH").Add("sipid", event.Buddy));
    }
}

// The type text decides what `Data` and `Action` mean: a message, a guest's id or nothing of use.
// Unknown types are ignored.
void Render(const RenderContext& ui, const BuddyDataEvent& event) {
    const std::string& type = event.TypeInfo;
    if (type == "Avatar") {
        ShowPictureChange(ui, event);
    } else if (type == "CustomMessage") {
        ui.Send("MAIN", UiEvent("CUSTOMMSGUPDATE").Add("sipid", event.From).Add("msg", event.Data));
    } else if (type == "VideoProfile") {
        ui.Send("MAIN", UiEvent("VIDEOPROFILEUPDATE").Add("sipid", event.From).Add("action", event.Action));
    } else if (type == "VideoMessage") {
        AnnounceMessage(ui, "VIDEOMESSAGEUPDATE", "VIDEOMSGS", "video message", event.From);
    } else if (type == "VoiceMessage") {
        AnnounceMessage(ui, "VOICEMESSAGEUPDATE", "VOICEMSG", "voice message", event.From);
    } else if (type == "AppShare") {
        ShowOtherGuest(ui, event, "APPSHCONF", "CONNECTED2", "CONFLEFT2");
    } else if (type == "VideoConference") {
        // An empty party would drop the video of every call.
        if (event.Action == "left" && !event.From.empty() && !event.Data.empty()) {
            ui.app.Engine().DropVideoPath(event.Data);
        }
        // Runs for arrivals too, and after the engine has let go of a leaving guest's video.
        ShowOtherGuest(ui, event, "VIDEOCONF", "VIDEOCONFCONNECTED2", "VIDEOCONFLEFT2");
    }
}

}  // namespace ilumerio
