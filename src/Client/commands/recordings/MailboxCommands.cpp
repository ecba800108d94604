#include "Client/commands/recordings/MailboxCommands.h"

#include "Client/common/Pictures.h"
#include "Client/protocol/Base64FileCoder.h"
#include "media/VideoPlayerManager.h"
#include "platform/system/Files.h"
#include "xEngine/playback/PlayerChannels.h"
#include "xEngine/xEngine.h"
#include "xUtil/crypto/Digests.h"

namespace ilumerio {
namespace {

constexpr char kVoiceWindow[] = "VOICEMSG";
constexpr char kVideoWindow[] = "VIEWVIDEO";
constexpr ViewArea kVideoArea{.Top = 84, .Left = 40, .Height = 208, .Width = 302};

std::string CacheFileOf(const std::string& messageId) {
    return GetPicturesFolder() + Md5Hex(messageId) + ".vm";
}

}  // namespace

void MailboxCommands::AddCommands(CommandTable& table) {
    table.Add("SHOWVOICEMESSAGES", [this](const CommandData& data) {
        OpenList(kVoiceWindow,
                 UiEvent("LOADVOICEMSGPARAMS").Add("sipid", data["sipid"]).Add("dinfo", NameOf(data["sipid"])));
    });
    table.AddWithKey("PLAYVOICEMSG", "id", [this](auto& id) { PlayVoiceMessage(id); });
    table.AddTaking("VOICEMSGDOWNLOADED", std::bind_front(&MailboxCommands::StoreVoiceMessage, this), {"id"});
    table.AddWithKey("STOPPLAYVOICEMSG", "id", [this](auto& id) { StopVoiceMessage(id); });
    table.AddWithKey("DELETEVOICEMSG", "id", [this](auto& id) {
        StopVoiceMessage(id);
        RemoveFile(CacheFileOf(id));
    });
    table.Add("STOPALLVOICEMSG", [this](const CommandData&) {
        m_Decoders.clear();
        m_Engine.StopAllVoiceMessages();
    });
    table.Add("DELETEALLVOICEMSG", [](const CommandData&) {});

    table.Add("SHOWVIDEOMESSAGES", [this](const CommandData&) { ShowVideoList("VIDEOMSGS"); });
    table.Add("ARCHIVEDVIDEOS", [this](const CommandData&) { ShowVideoList("ARCHIVEDVIDEOS"); });
    table.Add("VIEWVIDEO", this, &MailboxCommands::ViewVideo, {"url"});
    table.Add("CLOSEVIDEOWINDOW", [this](const CommandData&) {
        m_Engine.StopMediaStream(kVideoProfileChannel);
        m_Windows.CloseWindow(kVideoWindow);
    });
}

void MailboxCommands::PlayVoiceMessage(const std::string& id) {
    if (FileSizeOf(CacheFileOf(id)) > 0) return PlayFromCache(id);
    Send(kVoiceWindow, UiEvent("DOWNLOADVOICEMSG").Add("id", id));
}

void MailboxCommands::StoreVoiceMessage(CommandData& data) {
    const std::string& id = data["id"];
    m_Decoders.erase(id);
    m_Decoders[id] = std::jthread([this, id, file = CacheFileOf(id), text = data.Take("vmdata")] {
        const bool written = WriteBase64File(file, text);
        m_Context.ui.Post([this, id, written] {
            if (m_Decoders.erase(id) == 0) return;
            if (written) return PlayFromCache(id);
            Send(kVoiceWindow, UiEvent("VOICEMSGSTOPPED").Add("id", id).Add("reason", "notwritten"));
        });
    });
}

void MailboxCommands::PlayFromCache(const std::string& id) {
    const std::string file = CacheFileOf(id);
    const bool playing = FileSizeOf(file) > 0 && m_Engine.PlayVoiceMessage(file, id);
    Send(kVoiceWindow, UiEvent(playing ? "VOICEMSGPLAYING" : "VOICEMSGSTOPPED").Add("id", id));
}

void MailboxCommands::StopVoiceMessage(const std::string& id) {
    m_Decoders.erase(id);
    m_Engine.StopVoiceMessage(id);
}

void MailboxCommands::ShowVideoList(const std::string& window) {
    const std::string me = m_Engine.GetOwnSipId();
    OpenList(window, UiEvent("LOADVIDEOMSGPARAMS")
                         .Add("sipid", me)
                         .Add("dinfo", NameOf(me))
                         .Add("url", m_Context.webServerUrlPrefix));
}

void MailboxCommands::ViewVideo(const CommandData& data) {
    m_Windows.OpenWindow(kVideoWindow, true, FramePlacement{.title = data["title"]});
    m_Windows.SendToWindow(kVideoWindow, data.Xml());
    Send(kVideoWindow, UiEvent("DINFO").Add("dinfo", NameOf(data["sipid"])));
    m_Engine.PlayMediaStream(kVideoProfileChannel, data["url"], {m_Windows.GetScreenHandle(kVideoWindow), kVideoArea},
                             true);
}

}  // namespace ilumerio
