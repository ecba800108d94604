/*
 * Handles commands for chats, SMS, whiteboards, broadcasts and group chats by opening the right
 * window, filling it and passing the text to the engine. Each conversation has a window whose name
 * joins a prefix to a key: the SIP id for a chat, a digest of the recipients for a broadcast, and
 * the chat id for a group. Whether that window is already open decides how much is sent to it.
 * Group chats get their id here, before the engine hears of them.
 */
#include "Client/commands/contacts/MessageCommands.h"

#include <algorithm>
#include <functional>

#include "Client/common/Conversations.h"
#include "xEngine/xEngine.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// The same recipients share one window, in whatever order they are named.
std::string BroadcastKey(std::vector<std::string> sipIds) {
    // The list is taken by value, so sorting leaves the caller's order alone. The digest keeps the
    // key at 32 hex digits however many recipients there are.
    std::ranges::sort(sipIds);
    return Md5Hex(Join(sipIds, ""));
}

}  // namespace

void MessageCommands::AddCommands(CommandTable& table) {
    table.AddWithKey("STARTIM", "sipid", [this](auto& sipId) { StartChat(sipId); });
    table.Add("IM", this, &MessageCommands::SendChatLine, {"buddy"});
    table.Add("SHOWTYPING", this, &MessageCommands::SendTyping, {"key"});
    table.Add("SMS",
              [this](const CommandData& data) { m_Engine.SendSMS(KeepPhoneChars(data["buddy"]), data["imdata"]); },
              {"buddy"});

    table.AddWithKey("STARTWHITEBOARD", "sipid", [this](auto& sipId) {
        OpenWhiteboard(m_Windows, m_Engine.GetOwnSipId(), sipId, Opening::ForUser);
    });
    // Drawing data travels through the same engine call as a chat line, told apart by the third
    // argument, which SendChatLine leaves at its default.
    const auto draw = [this](const CommandData& data) {
        m_Engine.SendInstantMessage(data["buddy"], data["wbdata"], true, data.Flag("cdr"));
    };
    table.Add("WB", draw, {"buddy"});

    table.Add("SHOWBROADCASTIM", [this](const CommandData& data) { ShowBroadcast(Broadcast::Im, data); });
    table.Add("SHOWBROADCASTSMS", [this](const CommandData& data) { ShowBroadcast(Broadcast::Sms, data); });
    table.Add("SENDBROADCASTIM",
              [this](const CommandData& data) { m_Engine.SendBroadcastIM(data.ListValues("sipid"), data["imdata"]); });
    table.Add("SENDBROADCASTSMS",
              [this](const CommandData& data) { m_Engine.SendBroadcastSMS(data.ListValues("sipid"), data["imdata"]); });

    AddGroupChatCommands(table);

    table.Add("SHOWOFFLINEMSGS", this, &MessageCommands::ShowOfflineMessages);
    for (const char* name : {"RESETOFFLINEMESSAGE", "DISPLAYOFFLINEMESSAGE"})
        table.Add(name, ForwardTo("OFFLINEMSGS"));
}

void MessageCommands::AddGroupChatCommands(CommandTable& table) {
    // The three ways out of a group chat differ only in the engine method, which is passed as a
    // member pointer. The inner lambda copies that pointer because it is called long after this
    // method has returned.
    const auto addExit = [&](const char* name, void (xEngine::*exit)(const std::string&)) {
        table.AddWithKey(name, "groupchatid", [this, exit](auto& id) {
            m_Windows.CloseWindow("CIM." + id);
            std::invoke(exit, m_Engine, id);  // GCC's vptr check takes "m_Engine.*exit" here for the lambda itself.
        });
    };
    const auto say = [this](const CommandData& data) { m_Engine.SendGroupChatIM(data["groupchatid"], data["imdata"]); };

    table.Add("STARTGROUPCHAT", this, &MessageCommands::StartGroupChat);
    table.AddWithKey("JOINGROUPCHAT", "groupchatid", [this](auto& id) { m_Engine.JoinGroupChat(id); });
    table.Add("SENDGROUPCHATIM", say, {"groupchatid"});
    addExit("LEAVEGROUPCHAT", &xEngine::LeaveGroupChat);
    addExit("REJECTGROUPCHAT", &xEngine::RejectGroupChat);
    addExit("ENDGROUPCHAT", &xEngine::EndGroupChat);
}

void MessageCommands::StartChat(const std::string& sipId) {
    const std::string window = "IM." + sipId;
    // This must be read before the next call, which opens the window and would make every chat
    // look old.
    const bool isNew = !m_Windows.IsOpen(window);
    OpenAndSend(window, UiEvent("CHANGESKIN").Add("skin", WindowManager::GetSkin()));
    // Only a new window gets the chat parameters here and the feature bits below. One that was
    // open is sent just the skin, the presence and the picture again.
    if (isNew) m_Windows.SendToWindow(window, ImParams(m_Windows, m_Engine.GetOwnSipId(), sipId));

    // The first tells the screen of a block, and the second what to show.
    const std::string presence = m_Engine.GetBuddyPresence(sipId);
    // A blocked contact yields Blocked and then Offline. Any other presence is simply sent twice,
    // so Online yields Online and Online.
    for (const std::string& state : {presence, presence == kPresenceBlocked ? kPresenceOffline : presence})
        Send(window, UiEvent("PRESENCE").Add("sipid", sipId).Add("State", state));

    if (isNew) Send(window, UiEvent("FEATUREMAP").Add("feature", m_Engine.GetFeatureBits()));
    ShowPictureInChat(m_Windows, sipId);
}

void MessageCommands::SendChatLine(const CommandData& data) {
    const std::string window = "IM." + data["buddy"];
    // Only the exact text "false" sends the line through the engine. Any other value, or none,
    // hands it back to the chat window as IMOFFLINE. IMSENT follows in both cases.
    if (data["buddy_offline"] == "false") {
        m_Engine.SendInstantMessage(data["buddy"], data["imdata"]);
    } else {
        Send(window, UiEvent("IMOFFLINE").Add("imdata", data["imdata"]));
    }
    Send(window, UiEvent("IMSENT").Add("imdata", data["imdata"]));
}

void MessageCommands::SendTyping(const CommandData& data) {
    // The key has the form of a window name, so "IM.bob" gives "bob". With an empty result nothing
    // is sent.
    const std::string sipId = TextAfter(data["key"], ".");
    if (!sipId.empty()) m_Engine.SendTyping(sipId, data["status"] == "on");
}

void MessageCommands::ShowBroadcast(Broadcast kind, const CommandData& data) {
    const bool isIm = kind == Broadcast::Im;
    // The prefix keeps an IM and an SMS broadcast to the same recipients in separate windows.
    const std::string window = (isIm ? "BIM." : "BSMS.") + BroadcastKey(data.ListValues("sipid"));
    // An open broadcast window is only opened again, and it gets no second set of parameters.
    if (m_Windows.IsOpen(window)) return m_Windows.OpenWindow(window);

    const std::string me = m_Engine.GetOwnSipId();
    UiEvent parameters(isIm ? "BROADCASTIMPARAMS" : "BROADCASTSMSPARAMS");
    parameters.Add("whoami", me);
    // The index of each SIP id also selects its name, so sipid2 and name2 together fill the
    // element id2.
    for (const auto& [index, sipId] : data.List("sipid")) {
        const std::string number = std::to_string(index);
        parameters.Open("id" + number).Add("sipid", sipId).Add("name", data["name" + number]).Close();
    }
    if (isIm) parameters.Close().Add("mydisplayinfo", NameOf(me));
    OpenAndSend(window, parameters);
}

void MessageCommands::StartGroupChat(const CommandData& data) {
    // The window name, its parameters and the engine must all use this one id, since the later
    // commands find both window and chat by "groupchatid".
    const std::string id = MakeUniqueId();
    const std::vector<std::string> invited = data.ListValues("sipid");
    UiEvent parameters("LOADGROUPCHATPARAMSSENDER");
    parameters.Add("groupchatid", id).Add("host", m_Engine.GetOwnSipId()).AddFlag("iamhost", true);
    for (const std::string& sipId : invited)
        parameters.Open("participant").Add("sipid", sipId).Add("status", "Waiting").Close();
    // The window is filled before the engine starts the chat, with each invited contact shown as
    // "Waiting".
    OpenAndSend("CIM." + id, parameters);
    m_Engine.StartGroupChat(id, invited);
}

void MessageCommands::ShowOfflineMessages() {
    const std::string me = m_Engine.GetOwnSipId();
    OpenList("OFFLINEMSGS", UiEvent("LOADOFFLINEMSGS").Add("sipid", me).Add("dinfo", NameOf(me)));
    Send("OFFLINEMSGS", UiEvent("CHANGESKIN").Add("skin", WindowManager::GetSkin()));
}

}  // namespace ilumerio
