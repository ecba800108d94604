#pragma once

#include <string>

namespace ilumerio {

class Frontend;
class UiInbox;
class WebAccess;
class WindowListener;

/// What every window works with. All of it outlives the windows.
struct WindowContext {
    UiInbox& inbox;
    Frontend& frontend;
    WindowListener& listener;
    const WebAccess& web;
    std::string webServiceUrl;
};

/// There is one look, whatever the settings name.
inline constexpr char kSkin[] = "BLACK";

}  // namespace ilumerio
