/*
 * Turns commands from the windows into desktop shares, application shares and conferences run by
 * the engine. A desktop share starts with the viewer: OpenDesktopViewer() makes the call id and
 * opens a window, then a queued second command has RequestDesktop() ask the peer, where
 * AcceptDesktop() or EndDesktop() handles the answer. An application share starts with the host:
 * ListApplications() sends window handles, and the chosen one comes back as "appid" and is checked
 * against a new list before use.
 */
#include "Client/commands/sharing/SharingCommands.h"

#include <functional>

#include "Client/commands/calls/Parties.h"
#include "Client/common/CallWindow.h"
#include "platform/desktop/ApplicationList.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr char kDesktopWindow[] = "DSHARE.";
constexpr char kRequestWindow[] = "DSREQUEST";
constexpr char kApplicationWindow[] = "APPS.";
constexpr char kConferenceWindow[] = "APPSHCONF";

WindowHandle HandleOf(std::string_view decimal) {
    return static_cast<WindowHandle>(ToInt64(decimal));
}

ShareMode ModeOf(const CommandData& data) {
    // Only the exact text "View Only" gives ViewOnly; other text gives FullControl.
    return data["mode"] == "View Only" ? ShareMode::ViewOnly : ShareMode::FullControl;
}

/// For a command whose name ends in a dot and the handle of the pane that shows the application.
SessionRequest ViewerRequest(const CommandData& data) {
    // "ACCEPTAPPSHARE.1234" gives the handle 1234.
    return {.Type = CollabType::AppShare, .WindowId = HandleOf(TextAfter(data.Name(), "."))};
}

SessionRequest HostRequest(const CommandData& data) {
    return {.Type = CollabType::AppShare,
            .Mode = ModeOf(data),
            .WindowId = HandleOf(data["appid"]),
            .WithVoice = data.Flag("voice")};
}

/// The windows that can be shared now, each with its label in base64.
std::map<WindowHandle, std::string> ShareableApplications() {
    std::map<WindowHandle, std::string> labels;
    // A failed refresh leaves the map empty, which the callers treat as having nothing to share.
    if (ApplicationList list; list.Refresh()) {
        for (const auto& [window, entry] : list.Windows()) {
            // The title "Notes" of the program "notepad.exe" becomes "Notes - {notepad}" before it
            // is encoded.
            std::string program = entry.program;
            ReplaceAll(program, ".exe", "");
            labels[window] = Base64Encode(entry.title + " - {" + program + "}");
        }
    }
    return labels;
}

}  // namespace

void SharingCommands::AddCommands(CommandTable& table) {
    AddDesktopCommands(table);
    AddApplicationCommands(table);
    AddConferenceCommands(table);
}

void SharingCommands::AddDesktopCommands(CommandTable& table) {
    table.AddWithKey("STARTDESKTOPSHARE", "sipid", [this](auto& sipId) { OpenDesktopViewer(sipId); });
    table.Add("STARTDESKTOPSHARE2", this, &SharingCommands::RequestDesktop, {"sipid", "callid"});
    table.Add("ACCEPTDESKTOPSHARE", this, &SharingCommands::AcceptDesktop, {"callid"});
    for (const char* name : {"REJECTDESKTOPSHARE", "ENDDESKTOPSHARE"})
        table.AddWithKey(name, "callid", [this](auto& id) { EndDesktop(id); });
}

void SharingCommands::AddApplicationCommands(CommandTable& table) {
    table.AddWithKey("STARTAPPSHARING", "sipid", [this](auto& sipId) {
        ListApplications("MAIN", UiEvent("SHOWAPPLICATIONS").Add("sipid", sipId));
    });
    table.Add("EXECUTEAPPSHARING", this, &SharingCommands::ShareApplication, {"sipid"});
    // Unlike "ENDAPPSHARE" below, this closes no window but tells "MAIN" that the share has ended.
    table.AddWithKey("STOPAPPSHARE", "callid", [this](auto& id) {
        m_Engine.EndSession(id, false);
        Send("MAIN", UiEvent("APPSHAREENDED").Add("callid", id));
    });

    // Accepting and handing off differ only in the last argument of AcceptSession().
    // std::bind_front copies this lambda, so the commands do not depend on the local variable.
    const auto view = [this](bool answer, const CommandData& data) {
        m_Engine.AcceptSession(data["callid"], ViewerRequest(data), answer);
    };
    table.AddPrefix("ACCEPTAPPSHARE", std::bind_front(view, true), {"callid"});
    table.AddPrefix("HANDOFFAPPSHARE", std::bind_front(view, false), {"callid"});
    table.AddPrefix("CLOSEAPPSHARE",
                    [this](const CommandData& data) { m_Engine.EndSharingOfApplication(ViewerRequest(data)); });
    AddEnd(table, "REJECTAPPSHARE", kApplicationWindow, true);
    AddEnd(table, "ENDAPPSHARE", kApplicationWindow);
}

void SharingCommands::AddConferenceCommands(CommandTable& table) {
    // Both changes have the same signature, so a pointer to a member function of the engine
    // selects between them. The action copies that pointer, because it runs after this method has
    // returned.
    const auto addChange = [&](const char* name, void (xEngine::*change)(const std::string&, WindowHandle)) {
        const auto action = [this, change](const CommandData& data) {
            const WindowHandle window = HandleOf(data["appid"]);
            // GCC's vptr check takes "m_Engine.*change" here for the lambda itself.
            if (ShareableApplications().contains(window)) std::invoke(change, m_Engine, data["confid"], window);
        };
        table.Add(name, action, {"confid", "appid"});
    };
    table.Add("APPSHARECONF", [this](const CommandData& data) { ListApplications("MAIN", UiEvent(data.Name())); });
    table.Add("LISTAPPS",
              [this](const CommandData& data) { ListApplications(kConferenceWindow, UiEvent(data.Name())); });
    table.Add("EXECUTEAPPSHARINGCONF", this, &SharingCommands::StartConference);
    addChange("ADDAPP", &xEngine::AddAppToConference);
    addChange("REMOVEAPP", &xEngine::RemoveAppFromConference);
    table.AddWithKey("ENDAPPSHARECONF", "confid", [this](auto& id) {
        // The conference window has one fixed name, so closing it does not need the id.
        m_Windows.CloseWindow(kConferenceWindow);
        m_Engine.EndConference(id);
    });
}

void SharingCommands::OpenDesktopViewer(const std::string& sipId) {
    // The id is made here, before the engine is asked for anything, because the name of the window
    // contains it.
    const std::string callId = MakeUniqueId();
    const std::string window = kDesktopWindow + callId;
    OpenAndSend(window, UiEvent("LOADDESKTOPSHAREPARAMS").Add("sipid", sipId).Add("callid", callId));
    // The pane belongs to the window, so its handle can be asked for only after the window is
    // opened. Without a pane no request is queued, as the desktop would have nowhere to appear.
    if (const WindowHandle pane = m_Windows.GetSharePaneHandle(window)) {
        m_Context.queue.Queue(
            UiCommand("STARTDESKTOPSHARE2").Add("sipid", sipId).Add("callid", callId).Add("window", pane));
    }
}

void SharingCommands::RequestDesktop(const CommandData& data) {
    // A copy, because StartCollaboration() takes the id by a reference that it may write to, and
    // the command is const.
    std::string callId = data["callid"];
    const SessionRequest request{
        .Type = CollabType::DesktopShare, .Mode = ModeOf(data), .WindowId = HandleOf(data["window"])};
    m_Engine.StartCollaboration(data["sipid"], callId, request);
}

void SharingCommands::AcceptDesktop(const CommandData& data) {
    Send("MAIN", UiEvent("DESKTOPSHARESTARTED").Add("callid", data["callid"]).Add("sipid", data["sipid"]));
    CloseRequestWindow(data["callid"]);
    // The mode is read from the accepting command, so it is the answer that sets it here.
    m_Engine.AcceptSession(data["callid"], {.Type = CollabType::DesktopShare, .Mode = ModeOf(data)}, true);
}

void SharingCommands::EndDesktop(const std::string& callId) {
    // Serves both the refusal and the end of a share, so it deals with the viewer's window as well
    // as with the window of the request.
    m_Engine.EndSession(callId, false);
    m_Windows.CloseWindow(kDesktopWindow + callId);
    CloseRequestWindow(callId);
    Send("MAIN", UiEvent("DESKTOPSHAREENDED").Add("callid", callId));
}

/// A second request may have taken the window's place since the answer was given, and closing the window would
/// decline it unseen.
void SharingCommands::CloseRequestWindow(const std::string& callId) {
    if (m_Windows.IsAbout(kRequestWindow, callId)) m_Windows.CloseWindow(kRequestWindow);
}

// The event is taken by value because callers pass temporaries, and the entries are added to this
// copy.
void SharingCommands::ListApplications(const std::string& window, Envelope event) {
    const auto applications = ShareableApplications();
    for (const auto& [handle, label] : applications)
        event.Open("app").Add("name", label).Add("appid", handle).Close();
    if (!applications.empty()) Send(window, event);
}

void SharingCommands::ShareApplication(const CommandData& data) {
    const SessionRequest request = HostRequest(data);
    // The window may have closed since the list was sent, so the handle is looked up again before
    // the peer is asked.
    if (!ShareableApplications().contains(request.WindowId)) return Send("MAIN", UiEvent("APPSHAREERROR"));
    if (const auto callId = Offer(data["sipid"], request, "appshare"))
        ShowOffer("APPSHARESTARTED", data["sipid"], *callId, "");
}

void SharingCommands::StartConference(const CommandData& data) {
    const SessionRequest request = HostRequest(data);
    // Extracting tests for the window and takes its label in one step. The node owns the label,
    // which therefore outlives the temporary map.
    const auto application = ShareableApplications().extract(request.WindowId);
    if (!application) return Send("MAIN", UiEvent("APPSHAREERROR"));

    const std::vector<std::string> invited = data.ListValues("sipid");
    // The conference starts before its window opens, because the event carries the conference id
    // and the parties that come from this result.
    const StartedConference conference = m_Engine.StartAppShareConference(invited, request);
    UiEvent event("APPSHARECONFPARAMS");
    AddNumberedParties(event, m_Windows, invited, conference, 0);
    event.Add("confid", conference.ConferenceId).Add("appid", request.WindowId).Add("app", application.mapped());
    event.Add("voice", request.WithVoice ? "enabled" : "disabled");
    event.Add("control", request.Mode == ShareMode::ViewOnly ? "view" : "control");
    AddCallVolumes(event, m_Engine);
    OpenAndSend(kConferenceWindow, event);
}

}  // namespace ilumerio
