/*
 * Answers album commands by reading or changing the AlbumStore of the signed-in user, then sending
 * the result to "MYALBUMS", to the thumbnail pane or to "MAIN". Every access goes through
 * Albums(), which picks the store of the current user. The store writes each change itself; the
 * handler then sends the new state, and SayIfUnsaved() comes last. Share() offers the files of one
 * album to a peer.
 */
#include "Client/commands/sharing/AlbumCommands.h"

#include <algorithm>

#include "Client/protocol/FilePaths.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

constexpr char kWindow[] = "MYALBUMS";

// Picks the unit by size: 1536 gives "1.50 KB" and 3145728 gives "3.00 MB". MB is the largest
// unit, whatever the size.
std::string SizeText(uint64_t bytes) {
    constexpr double kKilobyte = 1024;
    const double kilobytes = static_cast<double>(bytes) / kKilobyte;
    if (kilobytes < 1) return FormatString("%d Bytes", bytes);
    return kilobytes < kKilobyte ? FormatString("%.2f KB", kilobytes) : FormatString("%.2f MB", kilobytes / kKilobyte);
}

}  // namespace

void AlbumCommands::AddCommands(CommandTable& table) {
    table.Add("SHOWMYALBUMS", [this](const CommandData&) { OpenAndSend(kWindow, AlbumList()); });
    table.Add("GETALBUMS", [this](const CommandData&) { Send("MAIN", AlbumList()); });
    table.Add("GETALBUM", [this](const CommandData& data) { ShowAlbum(data["name"]); });
    table.Add("CREATEALBUM", [this](const CommandData& data) {
        Albums().Create(data["name"]);
        OpenAndSend(kWindow, AlbumList());
        SayIfUnsaved();
    });
    table.Add("DELETEALBUM", [this](const CommandData& data) { Delete(data["name"]); });
    // The answer of the file dialog comes back as the command "ADDFILESTOALBUM_X", so the two
    // names must keep matching.
    table.Add("ADDFILESTOALBUM", AskForFile(kWindow, {.kind = FileDialogKind::Image, .multiple = true}));
    table.Add("ADDFILESTOALBUM_X", this, &AlbumCommands::AddFiles, {kDialogResultKey});
    table.Add("DELETEFILEFROMALBUM", this, &AlbumCommands::RemoveFile, {"file"});

    table.Add("STARTALBUMSHARING", this, &AlbumCommands::Share, {"sipid"});
    AddAccept(table, "ACCEPTALBUMSHARE", CollabType::AlbumShare);
    for (const char* name : {"REJECTALBUMSHARE", "STOPALBUMSHARING"})
        AddEnd(table, name, "ALBUM.");
}

AlbumStore& AlbumCommands::Albums() {
    // A slash in the id would be taken for a folder, so "a/b" gives "a_b.album". The store is kept
    // while the path stays the same. For another user the path differs, and the new store replaces
    // the old one along with any changes that it could not save.
    std::string name = m_Engine.GetOwnSipId();
    std::ranges::replace(name, '/', '_');
    const std::string path = GetUserFolder() + name + ".album";
    return m_Albums && m_Albums->Path() == path ? *m_Albums : m_Albums.emplace(path);
}

UiEvent AlbumCommands::AlbumList() {
    const std::vector<Album>& albums = Albums().All();
    UiEvent event("ALBUMLIST");
    event.Open("albums");
    for (const Album& album : albums)
        event.Open("album").Add("name", album.name).Close();
    event.Close().AddFlag("albums_present", !albums.empty());
    return event;
}

void AlbumCommands::ShowAlbum(const std::string& name) {
    // An unknown name gives no files, so the window gets an album without files and the pane is
    // emptied.
    const std::vector<std::string> files = Albums().FilesOf(name);
    uint64_t size = 0;
    for (const std::string& file : files)
        size += FileSizeOf(file);

    UiEvent details("ALBUMDETAILS");
    details.Add("name", name).Add("size", SizeText(size)).Open("files");
    for (const std::string& file : files)
        details.Open("file").Add("src", FileUrl(file)).Close();
    Send(kWindow, details);
    m_Windows.SendToWindow(WindowManager::kThumbnailPane, JoinFileList(files));
}

void AlbumCommands::Delete(const std::string& name) {
    Albums().Delete(name);
    m_Windows.SendToWindow(WindowManager::kThumbnailPane, JoinFileList({}));
    OpenAndSend(kWindow, AlbumList());
    SayIfUnsaved();
}

void AlbumCommands::AddFiles(const CommandData& data) {
    if (!Albums().AddFiles(data["name"], SplitFileList(data.DialogResult())))
        return Send(kWindow, UiEvent("ALBUMERROR"));
    ShowAlbum(data["name"]);
    SayIfUnsaved();
}

void AlbumCommands::RemoveFile(const CommandData& data) {
    // The window names the file by the URL that ShowAlbum() sent, while the store holds paths.
    Albums().RemoveFile(data["name"], PathOfFileUrl(data["file"]));
    ShowAlbum(data["name"]);
    SayIfUnsaved();
}

void AlbumCommands::SayIfUnsaved() {
    // After the list: the window clears what it says when it asks for the chosen album.
    if (Albums().Unsaved()) Send(kWindow, UiEvent("ALBUMSNOTSAVED"));
}

void AlbumCommands::Share(const CommandData& data) {
    const std::string& name = data["name"];
    const SessionRequest request{.Type = CollabType::AlbumShare, .Path = name, .AlbumFiles = Albums().FilesOf(name)};
    // Empty for an unknown album as well as for one without files. In both cases no offer is made.
    if (request.AlbumFiles.empty()) return;
    if (const auto callId = Offer(data["sipid"], request, "albumshare"))
        ShowOffer("ALBUMSHARESTARTED", data["sipid"], *callId, name);
}

}  // namespace ilumerio
