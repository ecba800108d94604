/*
 * Turns call, conference and device events into events for the windows, mostly "CALL" and
 * "VIDEOCONF", and has the engine attach or drop video to match. Session events come in through
 * RenderCall, which chooses by code, while the other messages have a Render overload each. A
 * window learns of a call by NEWCALL or NEWAUDIOCONF, and the renderings that send these put them
 * before the other events about the new call or conference.
 */
#include "Client/common/CallWindow.h"
#include "Client/events/Renderings.h"
#include "platform/sound/SoundApi.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

void SendAboutCall(const RenderContext& ui, const std::string& window, std::string_view name,
                   const std::string& callId) {
    ui.Send(window, UiEvent(name).Add("callid", callId));
}

// The state is passed on as text: PartyStatus when a party changes, "joined" when a conference is
// first set up.
void SendPartyState(const RenderContext& ui, const std::string& callId, const std::string& conferenceId,
                    std::string_view state) {
    ui.Send("CALL", UiEvent("CONFCALL").Add("callid", callId).Add("confid", conferenceId).Add("state", state));
}

// The layout is read when this runs, so the window "CALL" has to be open by then, or the engine
// gets a layout without parents.
void ShowVideo(const RenderContext& ui, const std::string& callId) {
    ui.app.Engine().AddVideoToUI(callId, GetDefaultVideoWindowInfo(ui.windows));
}

// The window comes first, because the contact and NEWCALL are both addressed to it. ForPeer marks
// it as opened by the other side, unlike the calls in Render for CallStateMessage, which open it
// for the user.
void ShowOffer(const RenderContext& ui, const SessionEvent& event) {
    OpenCallWindow(ui.windows, ui.app.Engine(), Opening::ForPeer);
    ui.windows.SetContactOf("CALL", event.From);
    const bool video = event.Code == SessionCode::VideoOffered;
    ui.Send("CALL", NewCall(ui.windows, event.From, event.CallId, video, true).AddFlag("partyofaudioconf", event.Flag));
}

// An audio conference forwards the party's own status text and does not look at `joined`. A party
// that joins an application-sharing conference matches no branch, so nothing is sent for it.
void ShowPartyChange(const RenderContext& ui, const SessionEvent& event) {
    const bool joined = event.Code == SessionCode::PartyJoined;
    if (event.ConfSession == ConferenceKind::Audio) {
        SendPartyState(ui, event.CallId, event.ConferenceId, event.PartyStatus);
    } else if (event.ConfSession == ConferenceKind::Video) {
        SendAboutCall(ui, "VIDEOCONF", joined ? "VIDEOCONFCONNECTED" : "VIDEOCONFLEFT", event.CallId);
    } else if (event.ConfSession == ConferenceKind::AppShare && !joined) {
        SendAboutCall(ui, "APPSHCONF", "CONFLEFT2", event.CallId);
    }
}

void ShowConferenceEnd(const RenderContext& ui, const SessionEvent& event) {
    if (event.ConfSession == ConferenceKind::Audio) {
        ui.Send("CALL", UiEvent("CONFCALLENDED").Add("confid", event.ConferenceId));
    } else if (event.ConfSession == ConferenceKind::Video) {
        // The engine lets go of the video before the window that shows it is closed.
        ui.app.Engine().DropVideoPath("");
        ui.CloseSaying("VIDEOCONF", "The video conference has ended.");
    } else if (event.ConfSession == ConferenceKind::AppShare) {
        ui.CloseSaying("APPSHCONF", "The sharing conference has ended.");
    }
}

void ShowVideoConferenceOffer(const RenderContext& ui, const SessionEvent& event) {
    UiEvent params("VIDEOCONFPARAMSRX");
    // The position becomes part of the element's name, so position 2 gives "party2".
    for (const auto& [position, sipId] : event.ConfParties) {
        // A guest has no call of its own to the other guests, so their ids stand in for the call ids.
        params.Open("party" + std::to_string(position));
        params.Add("sipid", sipId).Add("callid", sipId).Add("display", ui.NameOf(sipId)).Close();
    }
    // The offer's CallId serves as the conference id here. The volumes go into the same `params`,
    // which the next line completes with the host before the window is opened.
    AddCallVolumes(params.Add("confid", event.CallId), ui.app.Engine());
    ui.OpenAndSend("VIDEOCONF", params.Add("host", event.From).Add("display", ui.NameOf(event.From)), Opening::ForPeer);
}

// One call takes the place of another in the same window: the old id is ended, then the new one is
// introduced by NEWCALL, and only then does CALLISBEINGTRANSFERRED refer to it. NewCall is left at
// its default of not incoming, so the screen does not ask whether to answer. The new call starts
// without video.
void ShowTransfer(const RenderContext& ui, const SessionEvent& event) {
    SendAboutCall(ui, "CALL", "CALLENDED", event.CallId);
    ui.Send("CALL", NewCall(ui.windows, event.TransferSipId, event.TransferCallId, false));
    ui.Send("CALL", UiEvent("CALLISBEINGTRANSFERRED")
                        .Add("sipid", event.TransferSipId)
                        .Add("callid", event.TransferCallId)
                        .Add("video", "off")
                        .AddFlag("toast", false));
}

}  // namespace

// Reached from Render for SessionEvent, both for calls and for the notices of any conference kind.
// Codes without a case fall to the default and change nothing on screen.
void RenderCall(const RenderContext& ui, const SessionEvent& event) {
    using enum SessionCode;
    switch (event.Code) {
    case CallEnded:
        // Only a lost peer adds a reason; every other end sends the bare CALLENDED below.
        if (event.PeerLost)
            return ui.Send("CALL", UiEvent("CALLENDED").Add("callid", event.CallId).Add("reason", "lost"));
        return SendAboutCall(ui, "CALL", "CALLENDED", event.CallId);
    case AudioConnected:
    case VideoConnected:
        SendAboutCall(ui, "CALL", "CALLCONNECTED", event.CallId);
        // A missing microphone does not stop the call. The window is told after CALLCONNECTED, so
        // the warning belongs to a call that it already shows as connected.
        if (SoundApi::ListDevices(SoundDirection::Capture).empty()) ui.Send("CALL", UiEvent("MICROPHONEERROR"));
        return;
    case AudioOffered:
    case VideoOffered:
        return ShowOffer(ui, event);
    case CallHeld:
        return SendAboutCall(ui, "CALL", "CALLHELD", event.CallId);
    case CallUnheld:
        return SendAboutCall(ui, "CALL", "CALLUNHELD", event.CallId);
    case PartyJoined:
    case PartyLeft:
        return ShowPartyChange(ui, event);
    case ConferenceEnded:
        return ShowConferenceEnd(ui, event);
    case VideoConferenceOffered:
        return ShowVideoConferenceOffer(ui, event);
    case VideoPartyLeft:
        // The guest's SIP id is used where a call id is expected, matching the ids that
        // ShowVideoConferenceOffer gave to the parties.
        ui.app.Engine().DropVideoPath(event.From);
        return SendAboutCall(ui, "VIDEOCONF", "VIDEOCONFLEFT", event.From);
    case TransferFailed:
        return SendAboutCall(ui, "CALL", "CALLTRANSFERFAILED", event.CallId);
    case BeingTransferred:
        return ShowTransfer(ui, event);
    case RecordingFailed:
        return ui.Send("CALL", UiEvent("AUDIOCALLRECORDFAILED")
                                   .Add("callid", event.CallId)
                                   .Add("reason", event.DiskFull ? "diskfull" : "notwritten"));
    case VideoDropped:
        ui.app.Engine().DropVideoPath("");
        // For this code `From` supplies the error and not a sender, so it must not be passed to
        // NameOf.
        return ui.Send("CALL", UiEvent("VIDEODROPPED").Add("callid", event.CallId).Add("error", event.From));
    default:
        return;
    }
}

// Shows calls that need no answer from the user: NEWCALL is followed at once by CALLCONNECTED.
void Render(const RenderContext& ui, const CallStateMessage& event) {
    switch (event.Mode) {
    case CallStateMode::AudioCall:
    case CallStateMode::VideoCall:
        OpenCallWindow(ui.windows, ui.app.Engine());
        ui.windows.SetContactOf("CALL", event.SipId);
        ui.Send("CALL", NewCall(ui.windows, event.SipId, event.CallId, event.Mode == CallStateMode::VideoCall));
        SendAboutCall(ui, "CALL", "CALLCONNECTED", event.CallId);
        // Comes last, as the video needs the window opened above.
        if (event.Mode == CallStateMode::VideoCall) ShowVideo(ui, event.CallId);
        return;
    case CallStateMode::Share:
        // The same event that an application-sharing offer sends, but "accept" with "handoff" sets
        // it apart. The call id in the window's name gives each share its own window.
        return ui.OpenAndSend("APPS." + event.CallId, UiEvent("LOADAPPSHAREPARAMS")
                                                          .Add("sipid", event.SipId)
                                                          .Add("callid", event.CallId)
                                                          .Add("display", ui.NameOf(event.SipId))
                                                          .Add("accept", "handoff"));
    case CallStateMode::VideoReattached:
        // The old path goes before ShowVideo attaches the picture with a freshly read layout. In
        // the other order the drop could take away the path just added.
        ui.app.Engine().DropVideoPath("");
        return ShowVideo(ui, event.CallId);
    }
}

void Render(const RenderContext& ui, const UIHelperMessage& event) {
    switch (event.Mode) {
    case UIHelperMode::MediaAssist:
        ui.app.Engine().MediaAssist(event.CallId);
        return;
    case UIHelperMode::CloseVideoCall:
        // The window stays, and says how the call went as it does for a voice call, once its CALLENDED comes.
        ui.app.Engine().DropVideoPath("");
        return;
    case UIHelperMode::ShowVideo:
        // The screen is told to change to video first; attaching the picture then goes through the
        // command queue as ADDVIDEOTOUI instead of by a direct call of ShowVideo.
        SendAboutCall(ui, "CALL", "SWITCHTOVIDEOMODE", event.CallId);
        return ui.queue.Queue(UiCommand("ADDVIDEOTOUI").Add("callid", event.CallId));
    case UIHelperMode::DropVideoPath:
        ui.app.Engine().DropVideoPath(event.CallId);
        return;
    case UIHelperMode::StopDeviceUse:
        // A device may be in use in more than one place, so the stop goes to the command queue, to
        // the preferences and to the main window.
        ui.queue.Queue(UiCommand("STOPTEST"));
        ui.Send("PREFS", UiEvent("STOPTEST"));
        return ui.Send("MAIN", UiEvent("STOPRECORDING"));
    }
}

void Render(const RenderContext& ui, const CameraFaultMessage& event) {
    // The event names no call, so both windows that can hold video get it.
    for (const char* window : {"CALL", "VIDEOCONF"})
        ui.Send(window, UiEvent("CAMERAERROR").Add("reason", graph::NameOf(event.Fault)));
}

void Render(const RenderContext& ui, const SoundFaultMessage&) {
    for (const char* window : {"CALL", "VIDEOCONF"})
        ui.Send(window, UiEvent("SOUNDERROR"));
}

void Render(const RenderContext& ui, const SilentPeerMessage&) {
    ui.Send("CALL", UiEvent("PEERSENDSNOVIDEO"));
}

// Merges single calls into one audio conference. The ids are walked twice, since the window must
// know the conference before it hears of its parties' states. With calls c1 and c2 it gets
// CALLENDED for c1 and c2, one NEWAUDIOCONF listing both, then CONFCALL "joined" for c1 and c2.
void Render(const RenderContext& ui, const ConferenceUpdateMessage& event) {
    UiEvent conference("NEWAUDIOCONF");
    for (const auto& [callId, sipId] : event.Parties) {
        SendAboutCall(ui, "CALL", "CALLENDED", callId);
        conference.Open("party").Add("sipid", sipId).Add("callid", callId).Add("display", ui.NameOf(sipId)).Close();
    }
    ui.Send("CALL", conference.Add("confid", event.ConferenceId));
    for (const auto& party : event.Parties)
        SendPartyState(ui, party.first, event.ConferenceId, "joined");
}

}  // namespace ilumerio
