/*
 * Builds the events that fill the call window, and opens that window. OpenCallWindow() sends what
 * CallParams() makes, and AddCallVolumes() adds the two volumes to that event or to one that
 * another caller supplies.
 */
#include "Client/common/CallWindow.h"

#include "Client/windows/WindowManager.h"
#include "devices/DeviceLevels.h"
#include "xEngine/xEngine.h"

namespace ilumerio {

std::string CallParams(xEngine& engine) {
    UiEvent event("CALLPARAMS");
    return AddCallVolumes(event.Add("whoami", engine.GetOwnSipId()), engine).Xml();
}

Envelope& AddCallVolumes(Envelope& event, xEngine& engine) {
    const MasterConfigAvSettings av = engine.GetMasterConfig().GetAV();
    return event.Add("mic", ShownVolume(av.MicVolume, SoundDirection::Capture, av.Mic, kShownMicVolume))
        .Add("spkr", ShownVolume(av.SpeakerVolume, SoundDirection::Playback, av.Speaker, kShownSpeakerVolume));
}

void OpenCallWindow(WindowManager& windows, xEngine& engine, Opening opening) {
    // Must be read before OpenWindow(). Afterwards the window would count as open, and a new one
    // would not get its parameters.
    const bool wasOpen = windows.IsOpen("CALL");
    windows.OpenWindow("CALL", opening);
    if (!wasOpen) windows.SendToWindow("CALL", CallParams(engine));
}

UiEvent NewCall(const WindowManager& windows, const std::string& sipId, const std::string& callId, bool video,
                bool incoming) {
    UiEvent event("NEWCALL");
    event.Add("sipid", sipId).Add("callid", callId).Add("video", video ? "on" : "off").AddFlag("toast", incoming);
    event.Add("display", windows.GetDisplayName(sipId));
    return event;
}

VideoWindowLayout GetDefaultVideoWindowInfo(const WindowManager& windows) {
    // These are edges, not sizes: the local picture is 80 by 60 and the remote one 302 by 190.
    // Both have the left edge 46 and the bottom edge 543, so the local picture lies in the lower
    // left corner of the remote one.
    const WindowHandle parent = windows.GetScreenHandle("CALL");
    return {.Local = {.Parent = parent, .Top = 483, .Left = 46, .Bottom = 543, .Right = 126},
            .Remote = {.Parent = parent, .Top = 353, .Left = 46, .Bottom = 543, .Right = 348}};
}

}  // namespace ilumerio
