#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Client/commands/CommandTable.h"
#include "Client/protocol/CommandQueue.h"
#include "Client/windows/UiInbox.h"
#include "Client/windows/WindowManager.h"

namespace ilumerio {

class WebAccess;
class xEngine;

struct Login {
    std::string userId;
    std::string password;
};

/// What the families of one command handler share. It outlives them, and lasts as long as its engine.
struct CommandContext {
    xEngine& engine;
    WindowManager& windows;
    CommandQueue& queue;
    const WebAccess& web;

    /// Takes a listener's call from another thread to the UI thread; it is dropped when the handler has gone.
    const GuardedInbox ui;

    /// Calls every family's `OnSignOut`.
    std::function<void()> announceSignOut;

    std::optional<Login> commandLineLogin;  ///< Until the main screen has been told.
    bool exitAfterSignOut = false;
    std::string webServerUrlPrefix;  ///< For the windows that play video messages.
};

/// Related commands, and what they own between commands. Everything runs on the UI thread.
/// A new family gets a line in CommandHandler.cpp.
class CommandFamily {
public:
    explicit CommandFamily(CommandContext& context)
        : m_Context(context), m_Engine(context.engine), m_Windows(context.windows) {}
    virtual ~CommandFamily() = default;

    virtual void AddCommands(CommandTable& table) = 0;

    /// A sign-out starts: lets go of whatever uses the engine's components or would still report.
    virtual void OnSignOut() {}

protected:
    CommandContext& m_Context;
    xEngine& m_Engine;
    WindowManager& m_Windows;
};

}  // namespace ilumerio
