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
    void Send(const std::string& window, const Envelope& event) const { m_Windows.SendToWindow(window, event.Xml()); }
    void OpenAndSend(const std::string& window, const Envelope& event) const;

    /// For a window that lists things by contact: it gets "DISPLAYINFO" before `parameters`.
    void OpenList(const std::string& window, const Envelope& parameters) const;

    /// The event "DISPLAYINFO", with every name that is known.
    UiEvent DisplayInfo() const;
    std::string NameOf(const std::string& sipId) const { return m_Windows.GetDisplayName(sipId); }

    /// Tells the window "UNABLETO".
    void Refuse(std::string_view feature, const std::string& window = "MAIN") const;

    /// Unless `saved`, tells the main window that a choice of the user's could not be written (a full disk), and so
    /// lasts only until the client quits.
    void SayIfNotSaved(bool saved) const;

    /// An action that hands the command to a window as it came: that is how one screen speaks to another.
    CommandTable::Action ForwardTo(std::string window) const;

    /// An action that opens a file dialog. The choice comes back as the command's name followed by "_X".
    CommandTable::Action AskForFile(std::string window, FileDialogOptions options) const;

    CommandContext& m_Context;
    xEngine& m_Engine;
    WindowManager& m_Windows;
};

}  // namespace ilumerio
