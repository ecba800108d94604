#pragma once

#include "Client/commands/sharing/SessionCommands.h"

namespace ilumerio {

/// Sharing the desktop or an application with one peer, and an application with several.
class SharingCommands : public SessionCommands {
public:
    using SessionCommands::SessionCommands;

    void AddCommands(CommandTable& table) override;

private:
    void AddDesktopCommands(CommandTable& table);
    void AddApplicationCommands(CommandTable& table);
    void AddConferenceCommands(CommandTable& table);

    void OpenDesktopViewer(const std::string& sipId);
    void RequestDesktop(const CommandData& data);
    void AcceptDesktop(const CommandData& data);
    void EndDesktop(const std::string& callId);
    /// Closes the window "DSREQUEST" while it shows that request.
    void CloseRequestWindow(const std::string& callId);

    /// Adds the applications that can be shared to `event`. It is not sent when there are none.
    void ListApplications(const std::string& window, Envelope event);
    void ShareApplication(const CommandData& data);
    void StartConference(const CommandData& data);
};

}  // namespace ilumerio
