/*
 * Sends a file to a peer, or streams an audio or video file, once the user has chosen it in a
 * dialog. Each start consists of two commands: the first opens the dialog, and its "_X" form
 * brings back the path, from which RequestForFile() makes the request for Offer(). After a
 * successful offer a transfer is shown in the window "FILETRANSFER", and a stream is listed in
 * "MAIN".
 */
#include "Client/commands/sharing/TransferCommands.h"

#include "platform/system/Files.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// This is 52428800 bytes, and a file of exactly this size still passes.
constexpr uint64_t kMaxFileSize = 50 * 1024 * 1024;
// Given by height and width, so it reaches down to 140 + 305 = 445 and right to 80 + 445 = 525.
constexpr ViewArea kStreamArea{.Top = 140, .Left = 80, .Height = 305, .Width = 445};

}  // namespace

void TransferCommands::AddCommands(CommandTable& table) {
    const auto addStart = [&](const std::string& name, FileDialogKind kind, CommandTable::Action start) {
        table.Add(name, AskForFile("MAIN", {kind}), {"sipid"});
        // For "STARTFILETRANSFER" this adds "STARTFILETRANSFER_X", the command that the dialog
        // answers with.
        table.Add(name + "_X", std::move(start), {"sipid", kDialogResultKey});
    };

    addStart("STARTFILETRANSFER", FileDialogKind::AnyFile, [this](auto& data) { SendFile(data); });
    AddAccept(table, "ACCEPTFILETRANSFER", CollabType::FileTransfer);
    for (const char* name : {"REJECTFILETRANSFER", "ENDFILETRANSFER"})
        table.AddWithKey(name, "callid", [this](auto& id) { m_Engine.EndSession(id, true); });

    addStart("STARTAUDIOSTREAMING", FileDialogKind::Audio,
             [this](auto& data) { Stream(data, CollabType::AudioStream); });
    AddAccept(table, "ACCEPTAUDIOSTREAMING", CollabType::AudioStream);
    AddEnd(table, "STOPAUDIOSTREAMING", "ASTREAM.");

    addStart("STARTVIDEOSTREAMING", FileDialogKind::Video,
             [this](auto& data) { Stream(data, CollabType::VideoStream); });
    table.AddWithKey("ACCEPTVIDEOSTREAMING", "callid", [this](auto& id) { AcceptVideoStream(id); });
    table.AddWithKey("STOPVIDEOSTREAMING", "callid", [this](auto& id) { m_Engine.EndSession(id, false); });

    table.Add("REMOVEACTIVESHAREENTRY", ForwardTo("MAIN"));
}

std::optional<SessionRequest> TransferCommands::RequestForFile(const CommandData& data, CollabType type,
                                                               std::string_view feature) {
    const std::string path = data.DialogResult();
    // No file was chosen, so "MAIN" is told nothing, unlike after a file that is too large.
    if (path.empty()) return std::nullopt;
    if (FileSizeOf(path) <= kMaxFileSize) return SessionRequest{.Type = type, .Path = path};
    Send("MAIN", UiEvent("MAXFILESIZEERROR").Add("feature", feature));
    return std::nullopt;
}

void TransferCommands::SendFile(const CommandData& data) {
    constexpr char kFeature[] = "filetransfer";
    const std::string& sipId = data["sipid"];
    const auto request = RequestForFile(data, CollabType::FileTransfer, kFeature);
    const auto callId = request ? Offer(sipId, *request, kFeature) : std::nullopt;
    // One test covers a dialog without a choice, a file that is too large and a refused offer. A
    // call id exists only if there is a request, so `request` can be dereferenced below.
    if (!callId) return;

    UiEvent item("FILETRANSFERITEM");
    item.Add("sipid", sipId).Add("callid", *callId).Add("filename", FileNameOf(request->Path));
    item.Add("filepath", request->Path).Add("direction", "Sending").Add("progress", "");
    // Close() ends "buttons", so "display" belongs to the item again.
    item.Open("buttons").Add("name", "Cancel").Close().Add("display", NameOf(sipId));
    OpenAndSend("FILETRANSFER", item.Add("size", std::to_string(FileSizeOf(request->Path))));
}

void TransferCommands::Stream(const CommandData& data, CollabType type) {
    // Any type other than AudioStream is treated as video.
    const bool audio = type == CollabType::AudioStream;
    const char* feature = audio ? "audiostream" : "videostream";
    const auto request = RequestForFile(data, type, feature);
    const auto callId = request ? Offer(data["sipid"], *request, feature) : std::nullopt;
    if (!callId) return;
    ShowOffer(audio ? "AUDIOSTREAMINGPARAMS" : "VIDEOSTREAMINGPARAMS", data["sipid"], *callId,
              FileNameOf(request->Path));
}

void TransferCommands::AcceptVideoStream(const std::string& callId) {
    // If there is no screen for this call, the handle is null and the request carries an empty
    // area instead of the fixed one.
    const WindowHandle window = m_Windows.GetScreenHandle("VSTREAM." + callId);
    const SessionRequest request{
        .Type = CollabType::VideoStream, .WindowId = window, .View = window ? kStreamArea : ViewArea{}};
    m_Engine.AcceptSession(callId, request, true);
}

}  // namespace ilumerio
