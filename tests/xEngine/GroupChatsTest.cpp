#include "xEngine/messages/GroupChats.h"

#include <gmock/gmock.h>

#include <utility>

#include "xEngine/messages/ConfIM.h"

namespace ilumerio {
namespace {

using Code = ConfIM::Code;
using testing::ElementsAre;
using testing::IsEmpty;

std::string Document(const std::string& values) {
    return R"(<?xml version="1.0"?><p2p:ConfIM><V>)" + values + "</V></p2p:ConfIM>";
}

class GroupChatsTest : public testing::Test, GroupChats::Listener {
protected:
    void OnSend(const GroupChatMessage& message) override { m_Log.push_back(message.Destination + " " + message.Body); }
    void OnShow(const GroupChatUiMessage& message) override { m_Log.push_back(message.Command + " " + message.Data); }

    std::vector<std::string> Effects() { return std::exchange(m_Log, {}); }
    std::vector<std::string> Receive(const std::string& sender, const ConfIM& message) {
        m_Chats.Receive("me", sender, message.ToXml());
        return Effects();
    }

    std::vector<std::string> m_Log;
    GroupChats m_Chats{*this};
};

TEST_F(GroupChatsTest, TheHostRelaysLinesToThoseWhoJoinedAndStatusToAll) {
    m_Chats.Start("7", "me", {"a", "b", "c"});
    const std::string request =
        Document("<Code>Request</Code><Id>7</Id><Party>a</Party><Party>b</Party><Party>c</Party><Party>me</Party>");
    EXPECT_THAT(Effects(), ElementsAre("a " + request, "b " + request, "c " + request));

    const std::string joined = Document("<Code>Status</Code><Id>7</Id><Who>a</Who><Status>Joined</Status>");
    EXPECT_THAT(Receive("a", {Code::Join, "7"}),
                ElementsAre("GROUPCHATSTATUS <groupchatid>7</groupchatid><sipid>a</sipid><status>Joined</status>",
                            "b " + joined, "c " + joined));
    Receive("b", {Code::Join, "7"});
    Receive("c", {Code::Reject, "7"});

    EXPECT_THAT(
        Receive("a", {.code = Code::Data, .id = "7", .data = "1 <  2"}),
        ElementsAre("GROUPCHATIMRECEIVED <groupchatid>7</groupchatid><sipid>a</sipid><imdata>1 &lt;  2</imdata>",
                    "b " + Document("<Code>Data2</Code><Id>7</Id><Who>a</Who><Data>1 &lt;  2</Data>")));

    for (const Code code : {Code::Request, Code::Join, Code::End, Code::Data})
        EXPECT_THAT(Receive("stranger", {code, "7"}), IsEmpty());
    EXPECT_THAT(Receive("c", {.code = Code::Data, .id = "7", .data = "declined, yet talking"}), IsEmpty());
    for (const Code code : {Code::Data2, Code::Status})
        EXPECT_THAT(Receive("a", {code, "7", "b"}), IsEmpty());

    m_Chats.End("7");
    m_Chats.SendLine("7", "too late");
    const std::string end = Document("<Code>End</Code><Id>7</Id>");
    EXPECT_THAT(Effects(), ElementsAre("a " + end, "b " + end, "c " + end));
}

TEST_F(GroupChatsTest, AParticipantTalksOnlyToTheHost) {
    EXPECT_THAT(Receive("host", {.code = Code::Request, .id = "7", .parties = {"me", "b", "host"}}),
                ElementsAre("LOADGROUPCHATPARAMSRECVER <groupchatid>7</groupchatid><host>host</host>"
                            "<iamhost>false</iamhost>"
                            "<participant><sipid>b</sipid><status>Waiting</status></participant>"
                            "<participant><sipid>host</sipid><status>Waiting</status></participant>",
                            "GROUPCHATSTATUS <groupchatid>7</groupchatid><sipid>host</sipid><status>Joined</status>"));

    m_Chats.SendLine("7", "hi");
    EXPECT_THAT(Effects(), ElementsAre("host " + Document("<Code>Data</Code><Id>7</Id><Data>hi</Data>")));
    EXPECT_THAT(Receive("host", {Code::Data2, "7", "b", "ho"}),
                ElementsAre("GROUPCHATIMRECEIVED <groupchatid>7</groupchatid><sipid>b</sipid><imdata>ho</imdata>"));
    EXPECT_THAT(Receive("b", {Code::Join, "7"}), IsEmpty());
    EXPECT_THAT(Receive("host", {Code::Status, "7", "stranger"}), IsEmpty());

    EXPECT_THAT(Receive("host", {Code::End, "7"}), ElementsAre(" "));
    m_Chats.Leave("7");
    EXPECT_THAT(Effects(), IsEmpty());
}

TEST_F(GroupChatsTest, APeerThatVanishesLeavesTheChatsItWasInAndEndsThoseItHosted) {
    m_Chats.Start("7", "me", {"a", "b", "c"});
    Receive("a", {Code::Join, "7"});
    Receive("c", {Code::Reject, "7"});
    Receive("host", {.code = Code::Request, .id = "8", .parties = {"me", "a", "host"}});
    Effects();

    const auto left = [](const std::string& who) {
        return Document("<Code>Status</Code><Id>7</Id><Who>" + who + "</Who><Status>Left</Status>");
    };
    m_Chats.PeerLost("a");  // Joined here, and only a guest in the chat that "host" holds.
    EXPECT_THAT(Effects(),
                ElementsAre("GROUPCHATSTATUS <groupchatid>7</groupchatid><sipid>a</sipid><status>Left</status>",
                            "b " + left("a"), "c " + left("a")));
    m_Chats.PeerLost("b");  // Never answered.
    EXPECT_THAT(Effects(),
                ElementsAre("GROUPCHATSTATUS <groupchatid>7</groupchatid><sipid>b</sipid><status>Left</status>",
                            "a " + left("b"), "c " + left("b")));
    for (const std::string gone : {"a", "c", "stranger"}) {
        m_Chats.PeerLost(gone);
        EXPECT_THAT(Effects(), IsEmpty()) << gone;
    }

    m_Chats.PeerLost("host");
    EXPECT_THAT(Effects(), ElementsAre(" "));
    m_Chats.SendLine("8", "too late");
    EXPECT_THAT(Effects(), IsEmpty());
}

}  // namespace
}  // namespace ilumerio
