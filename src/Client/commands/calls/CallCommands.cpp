#include "Client/commands/calls/CallCommands.h"

#include "Client/common/CallWindow.h"
#include "devices/MediaDeviceManager.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

void CallCommands::AddCommands(CommandTable& table) {
    table.Add("PLACECALL", this, &CallCommands::Place, {"sipid"});
    table.Add("CALLREDIAL", this, &CallCommands::Redial);
    table.Add("ACCEPTCALL", this, &CallCommands::Accept, {"callid"});
    for (const char* name : {"ENDCALL", "REJECTCALL"})
        table.AddWithKey(name, "callid", [this](auto& id) { m_Engine.EndSession(id, true); });
    table.Add("TRANSFERCALL", this, &CallCommands::Transfer, {"callid", "sipid"});
    table.Add("TRANSFERCALL2", this, &CallCommands::TransferAttended, {"callid", "sipid"});
    AddControlCommands(table);
    AddVideoCommands(table);

    table.Add("REFRESHALLOWFEATURE", &m_Engine, &xEngine::UpdateAllowFeature);
    table.Add("CANPLACECALL", [this](const CommandData& data) {
        Send("MAIN", UiEvent("CANPLACECALL").Add("sipid", data["sipid"]).Add("source", data["source"]));
    });
    table.Add("CALLACTIONFROMENU", [this](const CommandData& data) {
        Send("CALL", UiEvent("CALLACTIONFROMENU").Add("action", data["action"]));
    });
}

void CallCommands::AddControlCommands(CommandTable& table) {
    // The engine refuses a call whose peer is not an online contact, as one through the dial-out account.
    table.AddWithKey("HOLDCALL", "callid", [this](auto& id) {
        if (!m_Engine.HoldCall(id)) Refuse("hold", "CALL");
    });
    table.AddWithKey("UNHOLDCALL", "callid", [this](auto& id) {
        if (!m_Engine.UnholdCall(id)) Refuse("resume", "CALL");
    });
    table.AddWithKey("MUTECALL", "callid", [this](auto& id) { m_Engine.MuteCall(id); });
    table.AddWithKey("UNMUTECALL", "callid", [this](auto& id) { m_Engine.UnmuteCall(id); });
    table.AddWithKey("STARTMUSICONHOLD", "callid", [this](auto& id) { m_Engine.MusicOnHold(id, true); });
    table.AddWithKey("STOPMUSICONHOLD", "callid", [this](auto& id) { m_Engine.MusicOnHold(id, false); });
    table.AddWithKey("CALLSPKRVOLUME", "volume", [this](auto& level) { m_Engine.SetCallSpeakerVolume(ToInt(level)); });
    table.Add("CALLMICVOLUME", this, &CallCommands::SetMicVolume, {"volume"});

    // Without a call the key only sounds.
    const auto press = [this](const CommandData& data) { m_Engine.SendDTMF(data["callid"], data["digit"].front()); };
    table.Add("DTMF", press, {"digit"});
}

void CallCommands::AddVideoCommands(CommandTable& table) {
    const auto layout = [this] { return GetDefaultVideoWindowInfo(m_Windows); };
    table.AddWithKey("STARTVIDEO", "sipid", [this](auto& sipId) { StartVideo(sipId); });
    table.AddWithKey("ADDVIDEOTOCALL", "callid", [this, layout](auto& id) { m_Engine.CallAdd(id, layout()); });
    table.AddWithKey("ADDVIDEOTOUI", "callid", [this, layout](auto& id) { m_Engine.AddVideoToUI(id, layout()); });
    table.AddWithKey("REMOVEVIDEOFROMCALL", "callid", [this](auto& id) { m_Engine.RemoveVideoFromCall(id); });
    table.AddWithKey("PAUSEVIDEOCALL", "callid", [this](auto& id) { m_Engine.CallVideoPause(id); });
    table.AddWithKey("RESUMEVIDEOCALL", "callid", [this](auto& id) { m_Engine.CallVideoResume(id); });
    table.Add("CHECKCAMERAFORVIDEOCONF", [this](const CommandData& data) {
        Send("MAIN", UiEvent(data.Name()).AddFlag("availability", m_Engine.HasVideoCaptureDevice()));
    });
}

void CallCommands::Place(const CommandData& data) {
    std::string callId;
    if (!Dial(data["sipid"], callId, data["source"].empty() ? "MAIN" : data["source"])) return;
    Send("CALL", NewCall(m_Windows, data["sipid"], callId, data["video"] == "on"));
}

void CallCommands::Redial(const CommandData& data) {
    std::string callId = data["callid"];
    if (m_RedialTarget.empty() || !Dial(m_RedialTarget, callId, "CALL")) return;
    const bool isVoicemail = m_RedialTarget == m_Engine.GetMasterConfig().GetSip().Voicemail;
    Send("CALL", NewCall(m_Windows, isVoicemail ? "Voicemail" : m_RedialTarget, callId, false));
}

bool CallCommands::Dial(const std::string& target, std::string& callId, const std::string& replyWindow) {
    if (m_Engine.HasSessionWith(target, CollabType::Call)) {
        Send(replyWindow, UiEvent("PLACECALLERROR"));
        return false;
    }
    OpenCallWindow(m_Windows, m_Engine);
    m_Windows.SetContactOf("CALL", target);
    m_RedialTarget = target;
    const bool placed = m_Engine.PlaceCall(m_Engine.IsBuddy(target) ? target : KeepDialChars(target), callId);
    if (!placed) Refuse("call", replyWindow);
    return placed;
}

void CallCommands::StartVideo(const std::string& sipId) {
    m_Windows.OpenWindow("CALL");
    m_Windows.SetContactOf("CALL", sipId);
    std::string callId;
    if (!m_Engine.PlaceCall(sipId, callId, GetDefaultVideoWindowInfo(m_Windows))) return Refuse("video");
    m_Windows.SendToWindow("CALL", CallParams(m_Engine));
    Send("CALL", NewCall(m_Windows, sipId, callId, true));
}

void CallCommands::Accept(const CommandData& data) {
    const bool video = data["video"] == "on";
    m_Engine.AcceptCall(data["callid"], video ? std::optional(GetDefaultVideoWindowInfo(m_Windows)) : std::nullopt);
    UiEvent call = NewCall(m_Windows, data["sipid"], data["callid"], video);
    if (!data["partyofaudioconf"].empty()) call.Add("partyofaudioconf", data["partyofaudioconf"]);
    Send("CALL", call);
}

void CallCommands::SetMicVolume(const CommandData& data) {
    MediaDeviceManager devices(nullptr, nullptr);
    devices.EnumerateDevices(false);
    devices.SelectDevice(m_Engine.GetMasterConfig().GetAV().Mic);
    devices.SetMicVolume(data.Number("volume"));
    m_Engine.SetCallMicVolume(data.Number("volume"));
}

void CallCommands::Transfer(const CommandData& data) {
    m_Engine.TransferCall(data["callid"], data["sipid"]);
    Send("CALL", UiEvent("CALLENDED").Add("callid", data["callid"]));
}

void CallCommands::TransferAttended(const CommandData& data) {
    const std::string& callId = data["callid"];
    const std::string& target = data["sipid"];
    Send("CALL", UiEvent("CALLENDED").Add("callid", callId));
    Send("CALL", NewCall(m_Windows, target, callId, false));
    Send("CALL", UiEvent("CALLTRANSFERRING").Add("callid", callId).Add("sipid", target));
    m_Engine.TransferCallAttended(callId, target);
}

}  // namespace ilumerio
