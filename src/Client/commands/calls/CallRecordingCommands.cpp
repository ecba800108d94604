#include "Client/commands/calls/CallRecordingCommands.h"

#include <QDateTime>
#include <algorithm>

#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

namespace {

/// "Call with Bob, 2026-12-29 11.10.wav": whose call and when, in a name that any folder takes.
std::string RecordingName(const std::string& peerName) {
    const std::string when = QDateTime::currentDateTime().toString("yyyy-MM-dd hh.mm").toStdString();
    std::string name = (peerName.empty() ? "Call" : "Call with " + peerName) + ", " + when + ".wav";
    std::ranges::replace(name, '/', '-');  // A display name may hold one.
    return name;
}

}  // namespace

void CallRecordingCommands::AddCommands(CommandTable& table) {
    const auto addStep = [&](const char* name, RecordingOperation operation) {
        table.AddWithKey(name, "callid", [this, operation](auto& id) { m_Engine.AudioCallRecord(id, operation); });
    };
    table.Add("AUDIOCALLRECORDSTART", this, &CallRecordingCommands::AskForRecordingFile, {"callid"});
    table.Add("AUDIOCALLRECORDSTART_X", this, &CallRecordingCommands::StartRecording, {"callid", kDialogResultKey});
    addStep("AUDIOCALLRECORDSTOP", RecordingOperation::Stop);
    addStep("AUDIOCALLRECORDPAUSE", RecordingOperation::Pause);
    addStep("AUDIOCALLRECORDRESUME", RecordingOperation::Resume);

    table.AddWithKey("RECORDVIDEOCALLBEGIN", "callid", [this](auto& id) { m_Engine.RecordVideoCallBegin(id); });
    table.AddWithKey("RECORDVIDEOCALLEND", "callid", [this](auto& id) { m_Engine.RecordVideoCallEnd(id); });
    table.AddWithKey("SAVEVIDEORECORDING", "callid", [this](auto& id) { m_Engine.SaveVideoRecording(id); });
    table.Add("CLOSESAVEVIDEORECORDING", [this](const CommandData&) { m_Windows.CloseWindow("SAVEVIDEORECORDING"); });

    table.Add("SHOWCALLLOGS", this, &CallRecordingCommands::ShowCallLogs);
    for (const char* name :
         {"SETCALLLOGSCOUNT", "SETOFFLINEMESSAGESCOUNT", "SETVIDEOMESSAGESCOUNT", "SETVOICEMESSAGESCOUNT"}) {
        table.Add(name, ForwardTo("MAIN"));
    }
}

void CallRecordingCommands::AskForRecordingFile(const CommandData& data) {
    if (m_Engine.CanStartCallRecording()) {
        const std::string& peer = data["sipid"];
        const FileDialogOptions options{.kind = FileDialogKind::SaveRecording,
                                        .suggestedName = RecordingName(peer.empty() ? "" : NameOf(peer))};
        return AskForFile("CALL", options)(data);
    }
    Send("CALL", UiEvent("AUDIOCALLRECORDFAILED").Add("callid", data["callid"]));
}

void CallRecordingCommands::StartRecording(const CommandData& data) {
    std::string path = data.DialogResult();
    if (!EndsWith(ToLower(path), ".wav")) path += ".wav";
    const bool started = m_Engine.AudioCallRecord(data["callid"], RecordingOperation::Start, path);
    Send("CALL", UiEvent(started ? "AUDIOCALLRECORDSTARTED" : "AUDIOCALLRECORDFAILED").Add("callid", data["callid"]));
}

void CallRecordingCommands::ShowCallLogs(const CommandData& data) {
    OpenList("CALLLOGS", UiEvent("LOADCALLLOGSPARAMS").Add("sipid", data["sipid"]).Add("dinfo", NameOf(data["sipid"])));
    m_Windows.SendToWindow("CALLLOGS", data.Xml());
}

}  // namespace ilumerio
