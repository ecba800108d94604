// What the components' reports become for the UI, in an engine that has not signed in.

#include <gmock/gmock.h>

#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"
#include "tests/xEngine/peer/EventLines.h"
#include "xEngine/messages/Notices.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// Keeps what the UI is sent as lines. Apart from the fixture, whose destructor would otherwise run while the
/// engine's thread still reports to it.
class LineSink final : public UiSink {
public:
    void PostEngineEvent(std::unique_ptr<EngineEvent> event) override { lines.Push(test::LineOf(*event)); }

    test::Inbox<std::string> lines;
};

class ReportsTest : public testing::Test {
protected:
    ReportsTest() { m_Engine.Init(&m_Sink); }

    /// All that the reports so far have shown, with "|" between the fields and ";" between the events.
    std::string Shown() {
        m_Engine.OnChannelEvent("end|end|end", ChannelEventCode::AlbumPictureStored);
        std::vector<std::string> lines;
        while (lines.emplace_back(m_Lines.Next().value()) != "picture\tend\tend\tend")
            ReplaceAll(lines.back(), "\t", "|");
        lines.pop_back();
        return Join(lines, ";");
    }

    test::TempFolder m_Folder;
    LineSink m_Sink;
    test::Inbox<std::string>& m_Lines = m_Sink.lines;
    xEngine m_Engine{"", {.relayKey = "0123456789abcdef"}, m_Folder.Path()};
    StackCallback& m_Stack = m_Engine.GetStackCallback();
};

TEST_F(ReportsTest, AMessageIsReadByItsContentType) {
    const std::string sync = kSynchronizationContentType;
    const struct {
        std::string type, body, shown;
    } cases[] = {
        {"text/html; charset=utf-8", "<b>grüß\x01 \xFF你</b>", "message|1|bob|<b>grüß 你</b>|0"},
        {"text/html", "nt size=1>a", "message|1|bob|<font size=1>a|0"},
        {"text/plain", "a", R"(message|1|bob|<font face="Arial" size="12" color="#004080">a</font>|0)"},
        {"text/whiteboard+xml", "wb>line é</dwb>", "message|2|bob|line é|1"},
        {"application/im-iscomposing+xml", "<x><state>active</state></x>", "message|3|bob|ACTIVE|1"},
        {"text/status", "<b> 1.50;May </b>", "message|4|1.50|May|0"},
        {sync, SynchronizationNotice("CustomMessage", "new", "<é&>"), "notice|bob|CustomMessage|new|<é&>"},
        {sync, "<synchronize><type>Avatar</type></synchronize>", ""},
        {sync, SynchronizationNotice("VideoConference", "left", "carol"), ""},
        {"confim/p2p+xml;a", "<r><V><Code>Request</Code><Id>1</Id></V></r>", ""},
        {"image/png", "a", ""},
    };
    m_Engine.RequestBalance("bob", "", "0");
    for (const auto& [type, body, shown] : cases) {
        m_Stack.OnInstantMessage("bob", type, body);
        EXPECT_EQ(Shown(), shown) << type << " " << body;
    }
    m_Stack.OnInstantMessage("mallory", "text/status", "<b>0</b>");
    EXPECT_EQ(Shown(), "");

    EXPECT_EQ(FunToneOf("<font>*** dumdeedum *** -  Gong Sound </font>"), "gong");
    EXPECT_EQ(FunToneOf("<font>*** dumdeedum *** - ../ringing</font>"), "");
}

TEST_F(ReportsTest, AFeatureThatIsOffShowsNothing) {
    m_Engine.SetFeatureBits("0");
    m_Stack.OnInstantMessage("bob", "text/html", "a");
    m_Stack.OnInstantMessage("bob", "text/plain", "a");
    m_Stack.OnInstantMessage("bob", "text/whiteboard+xml", "<dwb>a</dwb>");
    EXPECT_EQ(Shown(), "message|2|bob|a|1");
}

TEST_F(ReportsTest, AStrangerCannotAuthorizeItself) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_Stack.OnWatcher("mallory", "subscribe", "pending", "key");
        m_Stack.OnBuddyAccepted("mallory");
        m_Stack.OnPresence("mallory", "Online");
        m_Stack.OnPresenceLost("mallory");
    }
    EXPECT_EQ(Shown(), "auth|mallory|1;sign-in|6|0;sign-in|6|0");

    m_Engine.BuddyCheck({});
    m_Stack.OnBuddyRemoved("mallory");
    m_Stack.OnBuddyRemoved("mallory");
    EXPECT_EQ(Shown(), "buddy|mallory|2;buddy|mallory|1");
}

// The sign-in told the user that all is registered: then each change of the dial-out account's state is told.
TEST_F(ReportsTest, TheDialOutAccountsStateIsShownWhenItChanges) {
    for (const int code : {200, 200, 408, 408, 1111, 200, 200, 999})
        m_Stack.OnRegistrationStatus(code);
    EXPECT_EQ(Shown(), "sign-in|2|408;sign-in|2|1111;sign-in|2|200;sign-in|2|999");
}

TEST_F(ReportsTest, OnlyTheUsersOtherClientMayHandItsCallsOver) {
    m_Engine.GetMasterConfig().SetSipCredentials("ann", "");
    const std::string handedOver =
        "<E><Cs><C>10.0.0.1|16000|10.0.0.2|5004|0|PCMU|0|0|-1|10.0.0.1|16002|10.0.0.2|5006|0|H263|34|34|-1|3|15|F|0|0|"
        "0|"
        "0|T|1.2.3.4|4002|1.2.3.4|4004|F|2|F|0123456789abcdef|YXxi|8|F|T|T|Ym9i|F||F|F|F|T|bm93|1234|T|0|F</C></Cs></"
        "E>";
    for (const char* sender : {"mallory", "", "Ann"})
        m_Stack.OnInstantMessage(sender, "application/sweeping+xml", handedOver);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(m_Engine.IsSessionActive(SessionKind::Call));

    m_Stack.OnInstantMessage("ann", "application/sweeping+xml", handedOver);
    EXPECT_EQ(Shown(), "event|204");
    EXPECT_TRUE(m_Engine.IsSessionActive(SessionKind::Call));
}

TEST_F(ReportsTest, ChannelReports) {
    m_Engine.OnChannelEvent("call|sea.jpg|/albums/sea.jpg", ChannelEventCode::AlbumPictureStored);
    m_Engine.OnChannelEvent("IPTV", ChannelEventCode::PlaybackFinished);
    m_Engine.OnChannelEvent("VPROFILE", ChannelEventCode::PlaybackFinished);
    m_Engine.OnChannelEvent("unknown", ChannelEventCode::Progress);
    for (const char* player : {"IPTV", "VPROFILE"})
        m_Engine.OnChannelEvent(player, ChannelEventCode::PlaybackFailed);
    EXPECT_EQ(Shown(), "picture|sea.jpg|call|/albums/sea.jpg;event|211;event|222;event|222");
}

TEST_F(ReportsTest, SigningInKeepsTheLoginForTheNextEngine) {
    m_Engine.SignIn("Ann@Example.org", "secret", true);
    Shown();
    EXPECT_EQ(m_Engine.GetOwnSipId(), "ann_example.org");

    xEngine next("", {}, m_Folder.Path());
    EXPECT_EQ(next.GetMasterConfig().GetUserId().Login, "ann@example.org");
    EXPECT_EQ(next.GetMasterConfig().GetUserId().Password, "secret");
    EXPECT_FALSE(next.SignOut());
}

TEST_F(ReportsTest, NothingIsHandledAfterTheEnd) {
    m_Stack.OnLoggedOut();
    m_Stack.OnInstantMessage("bob", "text/html", "a");
    EXPECT_EQ(m_Lines.Next(), "sign-in\t4\t0");
    EXPECT_EQ(m_Lines.Next(std::chrono::milliseconds(50)), std::nullopt);
}

}  // namespace
}  // namespace ilumerio
