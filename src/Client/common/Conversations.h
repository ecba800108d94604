#pragma once

#include <string>

#include "Client/windows/WindowManager.h"

/// What commands and engine events both do with the chat and whiteboard windows. `me` is the user's own SIP id.
namespace ilumerio {

/// The event "IMPARAMS".
std::string ImParams(const WindowManager& windows, const std::string& me, const std::string& buddy);

/// Sends the buddy's chat window "BUDDYCUSTOMPICPATH", when there is a picture.
void ShowPictureInChat(WindowManager& windows, const std::string& buddy);

/// Opens or raises it. A new one gets "WHITEBOARDPARAMS" and "WHITEBOARDSTATE".
void OpenWhiteboard(WindowManager& windows, const std::string& me, const std::string& buddy, Opening opening);

}  // namespace ilumerio
