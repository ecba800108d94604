/*
 * Carries out conference commands by calling the engine and telling the call or video window what
 * to show. AddCommands binds each command name to a handler or a small lambda, which works through
 * the window manager and the engine held by the base class. Audio events go to "CALL", while video
 * has a window of its own whose screen handle the engine needs. The value "confid" ties a window's
 * later commands to the conference that an earlier event announced.
 */
#include "Client/commands/calls/ConferenceCommands.h"

#include "Client/commands/calls/Parties.h"
#include "Client/common/CallWindow.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

constexpr char kVideoWindow[] = "VIDEOCONF";

}  // namespace

void ConferenceCommands::AddCommands(CommandTable& table) {
    table.Add("STARTAUDIOCONF", this, &ConferenceCommands::StartAudio);
    table.Add("ADDPARTYTOCALL", this, &ConferenceCommands::AddPartyToCall, {"callid", "sipid", "party"});
    // Calls joined in a conference are about no one contact.
    table.Add("LINKCALLS", [this](const CommandData&) {
        m_Windows.SetContactOf("CALL", "");
        m_Engine.LinkCalls();
    });
    table.AddWithKey("MERGECALL", "callid", [this](auto& id) {
        m_Windows.SetContactOf("CALL", "");
        m_Engine.MergeCall(id);
    });
    table.AddWithKey("ENDCONFCALL", "confid", [this](auto& id) { EndAudio(id); });
    for (const char* name : {"MUTECONFCALL", "VIDEOCONFMUTE"})
        table.AddWithKey(name, "confid", [this](auto& id) { m_Engine.MuteConference(id, true); });
    for (const char* name : {"UNMUTECONFCALL", "VIDEOCONFUNMUTE"})
        table.AddWithKey(name, "confid", [this](auto& id) { m_Engine.MuteConference(id, false); });

    table.Add("STARTVIDEOCONF", this, &ConferenceCommands::StartVideo);
    table.AddWithKey("ACCEPTVIDEOCONF", "confid", [this](auto& id) { AcceptVideo(id); });
    // Both commands end one session and close the window, whereas ENDVIDEOCONF ends the conference
    // as a whole.
    for (const char* name : {"REJECTVIDEOCONF", "ENDVIDEOCONF2"})
        table.AddWithKey(name, "confid", [this](auto& id) { LeaveVideo(id); });
    table.AddWithKey("ENDVIDEOCONF", "confid", [this](auto& id) { EndVideo(id); });
    table.Add("DROPPARTYFROMVIDEOCONF", [](const CommandData&) {});

    table.Add("PSTN", this, &ConferenceCommands::SetPstnAccount);
}

void ConferenceCommands::StartAudio(const CommandData& data) {
    // The window is opened first, because the event at the end is addressed to it.
    OpenCallWindow(m_Windows, m_Engine);
    m_Windows.SetContactOf("CALL", "");
    const StartedConference conference = m_Engine.StartConference(data.ListValues("sipid"), ConferenceKind::Audio);
    UiEvent event("NEWAUDIOCONF");
    // Each call the engine returned becomes one element, and all share the plain name "party",
    // unlike the numbered ones of a video conference.
    for (const auto& [sipId, callId] : conference.CallIds)
        AddParty(event, m_Windows, "party", {sipId, callId});
    Send("CALL", event.Add("confid", conference.ConferenceId));
}

// Turns a running call into a conference. Both new ids are made here rather than taken from the
// engine, so the window can be told everything before the engine acts. If call c1 with A gains B,
// the window hears that c1 ended, then of a conference listing A and B, then that c1 joined it.
void ConferenceCommands::AddPartyToCall(const CommandData& data) {
    const std::string conferenceId = MakeUniqueId();
    const ConferenceParty current{data["sipid"], data["callid"]};
    const ConferenceParty added{data["party"], MakeUniqueId()};

    m_Windows.SetContactOf("CALL", "");
    UiEvent conference("NEWAUDIOCONF");
    AddParty(conference, m_Windows, "party", current);
    AddParty(conference, m_Windows, "party", added);
    Send("CALL", UiEvent("CALLENDED").Add("callid", current.CallId));
    Send("CALL", conference.Add("confid", conferenceId));
    Send("CALL", UiEvent("CONFCALL").Add("callid", current.CallId).Add("confid", conferenceId).Add("state", "joined"));
    m_Engine.AddPartyToCall(current, added, conferenceId);
}

void ConferenceCommands::EndAudio(const std::string& conferenceId) {
    Send("CALL", UiEvent("CONFCALLENDED").Add("confid", conferenceId));
    m_Engine.EndConference(conferenceId);
}

void ConferenceCommands::StartVideo(const CommandData& data) {
    const std::vector<std::string> invited = data.ListValues("sipid");
    m_Windows.OpenWindow(kVideoWindow);
    // The window has to be open by now, as its screen handle is handed to the engine for the
    // video.
    const StartedConference conference =
        m_Engine.StartConference(invited, ConferenceKind::Video, m_Windows.GetScreenHandle(kVideoWindow));

    UiEvent event("VIDEOCONFPARAMS");
    // The user is party0 and has no call id, so the invited contacts are numbered from 1.
    AddParty(event, m_Windows, "party0", {m_Engine.GetOwnSipId()});
    AddNumberedParties(event, m_Windows, invited, conference, 1);
    AddCallVolumes(event.Add("confid", conference.ConferenceId), m_Engine);
    Send(kVideoWindow, event);
}

// The "confid" of the command is used as a call id here and in LeaveVideo. Own and remote video
// get the same pane, with the video window as its parent.
void ConferenceCommands::AcceptVideo(const std::string& callId) {
    const VideoPane pane{.Parent = m_Windows.GetScreenHandle(kVideoWindow)};
    m_Engine.AcceptCall(callId, VideoWindowLayout{.Local = pane, .Remote = pane});
}

void ConferenceCommands::LeaveVideo(const std::string& callId) {
    m_Engine.EndSession(callId, false);
    m_Windows.CloseWindow(kVideoWindow);
}

void ConferenceCommands::EndVideo(const std::string& conferenceId) {
    // The window closes last, since the engine was given its handle and should be done with the
    // conference by then.
    m_Engine.DropVideoPath("");
    m_Engine.EndConference(conferenceId);
    m_Windows.CloseWindow(kVideoWindow);
}

void ConferenceCommands::SetPstnAccount(const CommandData& data) {
    // Designated initializers must keep the order in which the struct declares its fields.
    m_Engine.SetPstnAccount({.userName = data["Username"],
                             .password = data["Password"],
                             .callerId = data["CallerId"],
                             .domain = data["Domain"],
                             .proxyAddress = data["ProxyAddress"],
                             .proxyPort = data.Number("ProxyPort"),
                             .expiration = data.Number("ExpirationHeader")});
}

}  // namespace ilumerio
