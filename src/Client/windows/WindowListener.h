#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Client/protocol/CommandQueue.h"
#include "Client/windows/WindowKindTable.h"

namespace ilumerio {

struct IdlePresence {
    std::chrono::minutes after;
    std::string presence;
};

/// What the windows need of the application and its engine. Called on the UI thread.
class WindowListener : public CommandQueue {
public:
    virtual void OnMainWindowClosed() = 0;
    virtual void OnScreenFailed(const std::string& windowName, const std::string& reason) = 0;

    /// Whether a session of the kind that `guard` names is going on.
    virtual bool IsSessionActive(CloseGuard guard) = 0;
    virtual void StopAllVoiceMessages() = 0;
    virtual void PlayOnlineTone() = 0;

    /// Empty when the user wants no such change, or appears offline.
    virtual std::optional<IdlePresence> GetIdlePresence() = 0;
    virtual void ChangePresence(const std::string& presence) = 0;
};

}  // namespace ilumerio
