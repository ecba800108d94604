/*
 * Keeps the picture files of the user and the contacts, and tells the windows where to load them
 * from. The user's own picture is scaled down from a chosen file, shown and then sent to the main
 * screen for upload. Contacts' pictures arrive as encoded text, are written to their files, and
 * are then announced to the main screen and the chat.
 */
#include "Client/commands/contacts/PictureCommands.h"

#include "Client/common/Conversations.h"
#include "Client/common/Pictures.h"
#include "Client/protocol/Base64FileCoder.h"
#include "Client/protocol/FilePaths.h"
#include "platform/imaging/Picture.h"
#include "platform/system/Files.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"

namespace ilumerio {
namespace {

// The size applies only to the user's own picture, as those of contacts are stored the way they
// arrive.
constexpr int kPictureWidth = 60;
constexpr int kPictureHeight = 54;
constexpr char kEveryWindow[] = "";

}  // namespace

void PictureCommands::AddCommands(CommandTable& table) {
    table.Add("GETCUSTOMPICTURE", AskForFile("MAIN", {FileDialogKind::Image}));
    table.Add("GETCUSTOMPICTURE_X", this, &PictureCommands::SetOwnPicture, {kDialogResultKey});
    table.Add("DELETECUSTOMPICTURE", [this](const CommandData&) { RemoveFile(PictureFileOf(m_Engine.GetOwnSipId())); });
    table.Add("SENDMYCUSTOMPICTURE", [this](const CommandData&) { ShowOwnPicture(kEveryWindow); });
    table.AddWithKey("SENDBUDDYCUSTOMPICTURE", "key", [this](auto& window) { ShowBuddyPicture(window); });
    table.Add("CACHEBUDDYIMAGES", this, &PictureCommands::CachePictures);
}

void PictureCommands::SetOwnPicture(const CommandData& data) {
    const std::string me = m_Engine.GetOwnSipId();
    const std::string file = PictureFileOf(me);
    const bool made = MakeThumbnail(data.DialogResult(), file, kPictureWidth, kPictureHeight);
    // The text is read back from the thumbnail, not from the chosen file. A failed thumbnail and a
    // failed read both end in the same error event, with nothing uploaded.
    const auto text = made ? EncodeFileBase64(file) : std::nullopt;
    if (!text) return Send("MAIN", UiEvent("CUSTOMPICTUREERROR"));
    ShowOwnPicture(kEveryWindow);
    Send("MAIN", UiEvent("UPLOADCUSTOMPICTURE").Add("sipid", me).Add("imgdata", *text));
}

void PictureCommands::ShowOwnPicture(const std::string& window) {
    if (const auto url = PictureUrlOf(m_Engine.GetOwnSipId()))
        Send(window, UiEvent("SHOWCUSTOMPICTURE").Add("path", *url));
}

void PictureCommands::ShowBuddyPicture(const std::string& chatWindow) {
    // The contact comes from the window name in lower case, so "IM.Bob" looks for the picture of
    // "bob".
    if (const auto url = PictureUrlOf(ToLower(TextAfter(chatWindow, "IM.")))) {
        Send(chatWindow, UiEvent("BUDDYCUSTOMPICPATH").Add("path", *url));
    }
}

void PictureCommands::CachePictures(const CommandData& data) {
    for (const auto& [index, sipId] : data.List("sipid")) {
        const std::string& text = data["imgdata" + std::to_string(index)];
        // The length decides: one character deletes the cached file, an empty text leaves it as it
        // is, and anything longer replaces it.
        if (text.size() == 1) {
            RemoveFile(PictureFileOf(sipId));  // One character stands for "no picture".
        } else if (!text.empty()) {
            CachePicture(sipId, text);
        }
    }
}

void PictureCommands::CachePicture(const std::string& sipId, const std::string& text) {
    const std::string file = PictureFileOf(sipId);
    // Base64 may contain characters that are escaped in URLs, so those are restored before
    // decoding. If the file cannot be written, no window is told of a new picture.
    if (!WriteBase64File(file, UrlDecode(text))) return;
    if (sipId == m_Engine.GetOwnSipId()) return ShowOwnPicture("MAIN");
    Send("MAIN", UiEvent("BUDDYCUSTOMPICPATH").Add("sipid", sipId).Add("path", FileUrl(file)));
    ShowPictureInChat(m_Windows, sipId);
}

}  // namespace ilumerio
