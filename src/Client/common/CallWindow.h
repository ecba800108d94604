#pragma once

#include <string>

#include "Client/protocol/Envelope.h"
#include "Client/windows/WindowManager.h"
#include "model/VideoWindowLayout.h"

/// What commands and engine events both do with the window "CALL".
namespace ilumerio {

class WindowManager;
class xEngine;

/// The event "CALLPARAMS".
std::string CallParams(xEngine& engine);

/// "mic" and "spkr", the levels that the sliders of a call's window start at: the saved ones, else the system's.
Envelope& AddCallVolumes(Envelope& event, xEngine& engine);

/// Opens or raises it. A new one gets "CALLPARAMS" before anything else.
void OpenCallWindow(WindowManager& windows, xEngine& engine, Opening opening = Opening::ForUser);

/// The event "NEWCALL"; with `incoming` the screen asks whether to answer.
UiEvent NewCall(const WindowManager& windows, const std::string& sipId, const std::string& callId, bool video,
                bool incoming = false);

/// The peer's picture with the user's own in its corner. The parents are 0 when the window is not open.
VideoWindowLayout GetDefaultVideoWindowInfo(const WindowManager& windows);

}  // namespace ilumerio
