/*
 * Drives an engine by text commands. RunCommand splits a line into a command and named fields,
 * then finds the handler in kCommands, or hands the line to the engine as peer-to-peer activity
 * when its name starts with "P2P". The handlers translate fields into engine calls and keep no
 * state of their own, so what one command leaves for the next lives in the engine and its
 * configuration. Results do not come back from here but as events.
 */
#include "tests/xEngine/peer/PeerCommands.h"

#include "xEngine/xEngine.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio::test {
namespace {

using Command = void (*)(xEngine& engine, NameValues& data);

/// Where the peer's windows show video: its own picture in window 1, the other side's in window 2.
const VideoWindowLayout kLayout{.Local = {.Parent = 1, .Bottom = 120, .Right = 160},
                                .Remote = {.Parent = 2, .Bottom = 288, .Right = 352}};

/// The viewer draws the shared desktop in window 3.
constexpr WindowHandle kShareWindow = 3;

// Fills in the configuration before SignIn, so that signing in starts with the addresses from the
// command. One reflector address serves as both Stun and Link.
void Prelogin(xEngine& engine, NameValues& data) {
    MasterConfig& config = engine.GetMasterConfig();
    config.SetAuthParams({.Domain = engine.GetServiceConfig().sipDomain});
    config.SetP2PParams({.Stun = data["Reflector"],
                         .Link = data["Reflector"],
                         .TunnelIp = data["TunnelIP"],
                         .TunnelPort = ToInt(data["TunnelPort"])});
    // The password is fixed, so a command names just the login.
    engine.SignIn(data["loginid"], "secret", false);
}

// Presence is allowed for the exact text "true" and nothing else, unlike the commands that switch
// with "1", such as DONOTDISTURB.
void SetPstnAccount(xEngine& engine, NameValues& data) {
    engine.SetPstnAccount({.userName = data["Username"],
                           .password = data["Password"],
                           .domain = data["Domain"],
                           .proxyAddress = data["ProxyAddress"],
                           .presenceAllowed = data["Presence"] == "true"});
}

/// By their names in the preferences, as the screens choose them. Signing in saves them for later engines.
void ChooseDevices(xEngine& engine, NameValues& data) {
    // Starts from the current settings, so that those other than the microphone and the speaker
    // are passed back unchanged.
    MasterConfigAvSettings av = engine.GetMasterConfig().GetAV();
    av.Mic = data["mic"];
    av.Speaker = data["speaker"];
    engine.GetMasterConfig().SetDevices(av);
}

/// Callers hear music while the call rings.
void SetFunTone(xEngine& engine, NameValues& data) {
    // The preferences are saved as a whole block, so it is read first and one field is changed; a
    // fresh block would reset the others.
    UserPrefsBlock preferences = engine.GetUserDataConfig().GetPreferences();
    preferences.FunTone = data["on"];
    engine.GetUserDataConfig().SavePreferences(preferences);
}

void PlaceCall(xEngine& engine, NameValues& data) {
    engine.PlaceCall(data["sipid"], data["callid"]);
}

// The layout is the one difference from PlaceCall: giving the engine windows to draw in is what
// asks for video.
void PlaceVideoCall(xEngine& engine, NameValues& data) {
    engine.PlaceCall(data["sipid"], data["callid"], kLayout);
}

// This side is the viewer, so it names the window to draw in when it starts the session.
void ViewDesktop(xEngine& engine, NameValues& data) {
    engine.StartCollaboration(
        data["sipid"], data["callid"],
        {.Type = CollabType::DesktopShare, .Mode = ShareMode::ViewOnly, .WindowId = kShareWindow});
}

void SendFile(xEngine& engine, NameValues& data) {
    engine.StartCollaboration(data["sipid"], data["callid"], {.Type = CollabType::FileTransfer, .Path = data["path"]});
}

/// What the SIP stack reports when another client of the account asks for the session. The engine answers the stack
/// that it may not, so only a test hands calls over.
void Sweep(xEngine& engine, NameValues&) {
    engine.GetStackCallback().OnSweeping();
}

// The lambdas must capture nothing, as a Command is a plain function pointer. A name that starts
// with "P2P" would not be reached here, because RunCommand takes those first. IM encodes its text
// in Base64, which LineOf decodes again for the receiving side's chat lines.
const std::map<std::string, Command> kCommands = {
    {"PRELOGIN", Prelogin},
    {"PSTN", SetPstnAccount},
    {"DEVICES", ChooseDevices},
    {"FUNTONE", SetFunTone},
    {"SIGNOUT", [](xEngine& e, NameValues&) { e.SignOut(); }},
    {"SWEEP", Sweep},
    {"FEATURES", [](xEngine& e, NameValues& d) { e.SetFeatureBits(d["bits"]); }},
    {"PRESENCE", [](xEngine& e, NameValues& d) { e.SetPresenceMode(d["state"] == "Offline", d["state"]); }},
    {"REFRESHPRESENCE", [](xEngine& e, NameValues& d) { e.RefreshBuddyPresence(d["sipid"]); }},
    {"BUDDYCHECK", [](xEngine& e, NameValues& d) { e.BuddyCheck(Split(d["entries"], ',')); }},
    {"IM", [](xEngine& e, NameValues& d) { e.SendInstantMessage(d["sipid"], Base64Encode(d["text"])); }},
    {"SYNCHRONIZE", [](xEngine& e, NameValues& d) { e.SynchronizeEvent(d["type"], d["action"], d["data"]); }},
    {"STARTGROUPCHAT", [](xEngine& e, NameValues& d) { e.StartGroupChat(d["id"], Split(d["sipids"], ',')); }},
    {"JOINGROUPCHAT", [](xEngine& e, NameValues& d) { e.JoinGroupChat(d["id"]); }},
    {"ENDGROUPCHAT", [](xEngine& e, NameValues& d) { e.EndGroupChat(d["id"]); }},
    {"SENDGROUPCHATIM", [](xEngine& e, NameValues& d) { e.SendGroupChatIM(d["id"], d["text"]); }},
    {"PLACECALL", PlaceCall},
    {"VIDEOCALL", PlaceVideoCall},
    {"ACCEPTCALL", [](xEngine& e, NameValues& d) { e.AcceptCall(d["callid"]); }},
    {"ACCEPTVIDEO", [](xEngine& e, NameValues& d) { e.AcceptCall(d["callid"], kLayout); }},
    {"ENDCALL", [](xEngine& e, NameValues& d) { e.EndSession(d["callid"], true); }},
    {"HOLDCALL", [](xEngine& e, NameValues& d) { e.HoldCall(d["callid"]); }},
    {"UNHOLDCALL", [](xEngine& e, NameValues& d) { e.UnholdCall(d["callid"]); }},
    {"MUTECALL", [](xEngine& e, NameValues& d) { e.MuteCall(d["callid"]); }},
    {"UNMUTECALL", [](xEngine& e, NameValues& d) { e.UnmuteCall(d["callid"]); }},
    {"TRANSFERCALL2", [](xEngine& e, NameValues& d) { e.TransferCallAttended(d["callid"], d["sipid"]); }},
    {"SENDFILE", SendFile},
    {"ACCEPTFILE",
     [](xEngine& e, NameValues& d) { e.AcceptSession(d["callid"], {.Type = CollabType::FileTransfer}, true); }},
    {"ADDVIDEO", [](xEngine& e, NameValues& d) { e.CallAdd(d["callid"], kLayout); }},
    {"REMOVEVIDEO", [](xEngine& e, NameValues& d) { e.RemoveVideoFromCall(d["callid"]); }},
    {"SHOWVIDEO", [](xEngine& e, NameValues& d) { e.AddVideoToUI(d["callid"], kLayout); }},
    {"VIEWDESKTOP", ViewDesktop},
    {"ACCEPTDESKTOP",
     [](xEngine& e, NameValues& d) {
         // Accepts without a window, whereas HANDOFFDESKTOP below names window 3 and passes false
         // as the last argument.
         e.AcceptSession(d["callid"], {.Type = CollabType::DesktopShare, .Mode = ShareMode::ViewOnly}, true);
     }},
    {"HANDOFFDESKTOP",
     [](xEngine& e, NameValues& d) {
         e.AcceptSession(d["callid"],
                         {.Type = CollabType::DesktopShare, .Mode = ShareMode::ViewOnly, .WindowId = kShareWindow},
                         false);
     }},
    {"MEDIAASSIST", [](xEngine& e, NameValues& d) { e.MediaAssist(d["callid"]); }},
    {"DTMF", [](xEngine& e, NameValues& d) { e.SendDTMF(d["callid"], d["digit"].at(0)); }},
    {"DONOTDISTURB", [](xEngine& e, NameValues& d) { e.SetDoNotDisturb(d["on"] == "1"); }},
    {"MERGECALL", [](xEngine& e, NameValues& d) { e.MergeCall(d["callid"]); }},
    {"LINKCALLS", [](xEngine& e, NameValues&) { e.LinkCalls(); }},
    {"STARTCONFERENCE",
     [](xEngine& e, NameValues& d) { e.StartConference(Split(d["sipids"], ','), ConferenceKind::Audio); }},
    {"MUTECONFERENCE", [](xEngine& e, NameValues& d) { e.MuteConference(d["id"], d["mute"] == "1"); }},
};

}  // namespace

// For example, "PLACECALL<TAB>sipid=bob<TAB>callid=7" becomes the command PLACECALL with sipid
// "bob" and callid "7". Fields are split at their first "=", so a value may contain that sign, but
// a tab would end it.
void RunCommand(xEngine& engine, const std::string& line) {
    const auto [command, fields] = SplitAtFirst(line, "\t");
    NameValues data;
    for (const std::string& field : Split(fields, '\t')) {
        // Empty pieces, as a command without fields or a doubled tab can leave, must not become an
        // entry without a name.
        if (!field.empty()) data.insert(SplitAtFirst(field, "="));
    }
    // The engine gets the command's full name along with the fields. They can be moved because
    // nothing reads them afterwards.
    if (StartsWith(command, "P2P")) {
        engine.PostP2PActivity(command, std::move(data));
    } else {
        // An unknown name makes at() throw, and the peer's main loop does not catch it, so a
        // mistyped command ends the process instead of passing unnoticed.
        kCommands.at(command)(engine, data);
    }
}

}  // namespace ilumerio::test
