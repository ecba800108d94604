/*
 * Checks what the user gets to see for each kind of engine event. A test posts an event through
 * the fixture, compares the window lines that come back, and where a sentence is due looks for it
 * among the toasts. Windows, login state and toasts persist within a test, so many checks build on
 * the ones before them, and the Take calls in between discard the lines of the preparation. Most
 * events are made by Session, with the same call and peer.
 */
#include "Client/common/Pictures.h"
#include "Client/windows/popups/ToastWindow.h"
#include "platform/system/Files.h"
#include "tests/Client/ClientFixture.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

using testing::_;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using enum SessionCode;

using Renderings = test::ClientFixture;

// Call 7 with bob is what the expected lines below rely on. The path and name hold markup, so that
// a missing escape would break the line that carries them.
SessionEvent Session(SessionCode code, CollabType type = CollabType::Call, const std::string& role = "") {
    SessionEvent event(code, "7", type);
    event.From = "bob";
    event.Share = {.From = "bob", .Path = "</data>&", .Name = "</data>&", .Extra = role};
    return event;
}

/// What the toasts say, also of those that have slid back meanwhile: a hidden one goes only when the next is shown.
std::vector<std::string> Toasts() {
    std::vector<std::string> texts;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // The top-level widgets include hidden ones and come in no promised order, so tests look
        // for a sentence anywhere in the result.
        if (const auto* toast = dynamic_cast<const ToastWindow*>(widget)) texts.push_back(toast->Text().toStdString());
    }
    return texts;
}

TEST_F(Renderings, AnArrivingCallOpensItsWindowOnce) {
    // The second field is the name shown; its brackets must arrive escaped in the offer below.
    windows.SetDisplayInfo({"bob|Bob <b>|alias"});
    // Posted directly instead of through Show, which would filter out the greetings that this test
    // wants to see.
    app.GetUiSink().PostEngineEvent(std::make_unique<SessionEvent>(Session(VideoOffered)));
    const std::string offer =
        "CALL NEWCALL <sipid>bob</sipid><callid>7</callid><video>on</video><toast>true</toast>"
        "<display>Bob &lt;b&gt;</display><partyofaudioconf>false</partyofaudioconf>";
    Lines lines = TakeAll();
    // Only the first five lines matter. Should there be fewer, the blanks that resize adds make
    // the comparison fail.
    lines.resize(5);
    EXPECT_THAT(lines,
                ElementsAre("+CALL", "CALL WS_URL <url>https://service/</url>", "CALL CHANGESKIN <skin>BLACK</skin>",
                            "CALL CALLPARAMS <whoami></whoami><mic>75</mic><spkr>25</spkr>", offer));
    // The window is open by now, so the same offer brings neither an opening nor greetings.
    EXPECT_THAT(Show(Session(VideoOffered)), ElementsAre(offer));
}

TEST_F(Renderings, MergedCallsBecomeAConference) {
    windows.OpenWindow("CALL");
    Take();
    // The calls are reported as ended in the order of their ids, a before b, although b is given
    // first. Each then joins the conference; the line for the second is left open.
    EXPECT_THAT(
        Show(ConferenceUpdateMessage("c", {{"b", "bob"}, {"a", "ann"}})),
        ElementsAre("CALL CALLENDED <callid>a</callid>", "CALL CALLENDED <callid>b</callid>",
                    AllOf(StartsWith("CALL NEWAUDIOCONF <party><sipid>ann<"), EndsWith("</party><confid>c</confid>")),
                    "CALL CONFCALL <callid>a</callid><confid>c</confid><state>joined</state>", _));

    SessionEvent offer = Session(VideoConferenceOffered);
    // The parties keep their numbers: cy stays party2 although there is no party1.
    offer.ConfParties = {{0, "bob"}, {2, "cy"}};
    EXPECT_THAT(Show(offer),
                ElementsAre("+VIDEOCONF", HasSubstr("</party0><party2><sipid>cy</sipid><callid>cy</callid>")));
}

TEST_F(Renderings, AShareWhoseConnectionBrokeSaysSoOnBothSides) {
    const std::tuple<CollabType, std::string, std::string, std::string> cases[] = {
        {CollabType::AppShare, "APPS.7", "APPSHAREENDED", "the shared window is no longer shown."},
        {CollabType::DesktopShare, "DSHARE.7", "DESKTOPSHAREENDED", "the desktop share has ended."},
    };
    for (const auto& [type, window, end, sentence] : cases) {
        windows.OpenWindow(window);
        Take();
        SessionEvent lost = Session(SessionEnded, type);
        lost.PeerLost = true;
        EXPECT_THAT(Show(lost),
                    testing::IsSupersetOf({"MAIN " + end + " <callid>7</callid><reason>lost</reason>", '-' + window}));
        EXPECT_THAT(Toasts(), testing::Contains("The connection to bob was lost, so " + sentence));
    }
}

TEST_F(Renderings, ASessionsWindowLastsFromOfferToEndAndSaysWhyItWent) {
    // Each row gives the kind of session, its window, the event that fills it, the event that ends
    // it, and the toast for an end that the user did not cause. A request for the desktop has a
    // window name without the call id.
    const std::tuple<CollabType, std::string, std::string, std::string, std::string> cases[] = {
        {CollabType::AppShare, "APPS.7", "LOADAPPSHAREPARAMS", "APPSHAREENDED",
         "The shared window from bob is no longer shown."},
        {CollabType::DesktopShare, "DSREQUEST", "LOADDESKTOPSHAREPARAMS", "DESKTOPSHAREENDED",
         "The request for your desktop was withdrawn."},
        {CollabType::AudioStream, "ASTREAM.7", "AUDIOSTREAMINGPARAMS", "AUDIOSTREAMINGSTOPPED",
         "The stream from bob has ended."},
        {CollabType::VideoStream, "VSTREAM.7", "VIDEOSTREAMINGPARAMS", "VIDEOSTREAMINGSTOPPED",
         "The stream from bob has ended."},
        {CollabType::AlbumShare, "ALBUM.7", "LOADALBUMSHAREPARAMS", "ALBUMSHARESTOPPED",
         "The album from bob has closed."},
    };
    for (const auto& [type, window, offer, end, sentence] : cases) {
        EXPECT_THAT(
            Show(Session(SessionOffered, type)),
            ElementsAre('+' + window, StartsWith(window + ' ' + offer + " <sipid>bob</sipid><callid>7</callid>")));
        // The notice to the main window and the closing may come in either order.
        EXPECT_THAT(Show(Session(SessionRejected, type)),
                    testing::UnorderedElementsAre("MAIN " + end + " <callid>7</callid>", '-' + window));
        EXPECT_THAT(Toasts(), testing::Contains(sentence));

        // A window that the user has closed goes without a word.
        Show(Session(SessionOffered, type));
        // Nothing is taken after this, so the closing appears first in the lines of the next
        // event. The main window is still told of the end.
        windows.CloseWindow(window);
        const size_t toasts = Toasts().size();
        EXPECT_THAT(Show(Session(SessionEnded, type)),
                    ElementsAre("-" + window, "MAIN " + end + " <callid>7</callid>"));
        EXPECT_EQ(Toasts().size(), toasts) << window;
    }

    // An album that found no room on the disk keeps its window, and the pictures in it.
    Show(Session(SessionOffered, CollabType::AlbumShare));
    // The reason goes to the album's own window, the main window gets the plain end, and no
    // closing follows.
    SessionEvent full = Session(SessionCancelled, CollabType::AlbumShare);
    full.DiskFull = true;
    EXPECT_THAT(Show(full), ElementsAre("MAIN ALBUMSHARESTOPPED <callid>7</callid>",
                                        "ALBUM.7 ALBUMSHARESTOPPED <callid>7</callid><reason>diskfull</reason>"));
    windows.CloseWindow("ALBUM.7");

    // An end that does not say who.
    Show(Session(SessionOffered, CollabType::VideoStream));
    // This event has no From, so the sentence is built without a name.
    Show(SessionEvent(SessionEnded, "7", CollabType::VideoStream));
    EXPECT_THAT(Toasts(), testing::Contains("The stream has ended."));

    // Conferences and group chats that end.
    windows.OpenWindow("VIDEOCONF");
    Take();
    SessionEvent conference(SessionCode::ConferenceEnded, "7", CollabType::Call);
    // The kind of conference decides which window the end closes.
    conference.ConfSession = ConferenceKind::Video;
    EXPECT_THAT(Show(conference), ElementsAre("-VIDEOCONF"));
    EXPECT_THAT(Toasts(), testing::Contains("The video conference has ended."));
    // Opens the chat window; the message with false that follows is the host's end and closes it.
    Show(GroupChatUiMessage("g", "<host>bob</host>", true, "LOADGROUPCHATPARAMSRECVER"));
    EXPECT_THAT(Show(GroupChatUiMessage("g", "", false, "")), ElementsAre("-CIM.g"));
    EXPECT_THAT(Toasts(), testing::Contains("The host ended the group chat."));
}

// A second request for the desktop takes the window's place. Closing the window declines what it shows, so the answer
// to the first, and the first's end, leave the second's window alone.
TEST_F(Renderings, OnlyItsOwnAnswerOrEndClosesTheWindowOfARequestForTheDesktop) {
    SessionEvent second = Session(SessionOffered, CollabType::DesktopShare);
    // Both requests share the one window DSREQUEST, so only the call id tells them apart.
    second.CallId = "8";
    Show(Session(SessionOffered, CollabType::DesktopShare));
    Show(second);
    for (const char* answer : {"REJECTDESKTOPSHARE", "ACCEPTDESKTOPSHARE"}) {
        // Accepting and declining are both tried for call 7, while the window shows call 8.
        Command(UiCommand(answer).Add("sipid", "bob").Add("callid", "7"));
        EXPECT_THAT(Take(), Not(Contains("-DSREQUEST"))) << answer;
    }
    EXPECT_THAT(Show(Session(SessionEnded, CollabType::DesktopShare)), Not(Contains("-DSREQUEST")));
    EXPECT_TRUE(windows.IsOpen("DSREQUEST"));

    // The call id alone is enough to match the request shown.
    Command(UiCommand("REJECTDESKTOPSHARE").Add("callid", "8"));
    EXPECT_THAT(Take(), Contains("-DSREQUEST"));
}

// A video call ends as a voice call does: its window stays and says how it went, whoever hung up.
TEST_F(Renderings, AVideoCallThatEndsKeepsItsWindowAndSaysNothingElse) {
    windows.OpenWindow("CALL");
    Take();
    // Toasts of earlier steps may still exist, so the count is compared before and after.
    const size_t toasts = Toasts().size();
    EXPECT_THAT(Show(UIHelperMessage("", UIHelperMode::CloseVideoCall)), IsEmpty());
    EXPECT_THAT(Show(Session(CallEnded)), ElementsAre("CALL CALLENDED <callid>7</callid>"));
    EXPECT_EQ(Toasts().size(), toasts);
    EXPECT_TRUE(windows.IsOpen("CALL"));
}

TEST_F(Renderings, ATransferShowsItsStateAndItsNameLiterally) {
    // The columns are the event, the role in the share, the direction shown and the buttons. A
    // rejected transfer reads Rejected for the role Receiver but Cancelled for Sender, and only a
    // finished one can be opened.
    const std::tuple<SessionCode, std::string, std::string, std::string> cases[] = {
        {SessionOffered, "", "Receiving", "<name>Accept</name><name>Reject</name>"},
        {SessionStarted, "Sending", "Sending", "<name>Cancel</name>"},
        {SessionEnded, "Sender", "", "<name>Open</name>"},
        {SessionRejected, "Receiver", "Rejected", ""},
        {SessionRejected, "Sender", "Cancelled", ""},
        {SessionCancelled, "Receiver", "Cancelled", ""},
    };
    for (const auto& [code, role, direction, buttons] : cases) {
        // The last line is the transfer's; an offer may cause others ahead of it.
        EXPECT_THAT(Show(Session(code, CollabType::FileTransfer, role)).back(),
                    HasSubstr("<filepath>&lt;/data&gt;&amp;</filepath><direction>" + direction +
                              "</direction><progress></progress><buttons>" + buttons + "</buttons>"));
    }

    // The offer tells the file's size, for the user to weigh before accepting.
    SessionEvent offer = Session(SessionOffered, CollabType::FileTransfer);
    offer.Share.FileSize = 52428800;
    EXPECT_THAT(Show(offer).back(), HasSubstr("<display>bob</display><size>52428800</size>"));

    // The percentage is cut to a whole number: 1023 of 1024 is 99.9 and shows as 99.00. Sizes are
    // divided by 1024, so 5000 bytes read 4.88 KB. In the third case the bytes done times 100
    // exceed 32 bits, so the sum needs a wider type. A total of zero counts as complete.
    const std::tuple<int32_t, int32_t, std::string, std::string> progress[] = {
        {5000, 10485760, "0.00", "4.88 KB of 10.00 MB"},
        {1023, 1024, "99.00", "1023 bytes of 1.00 KB"},
        {52428800, 104857600, "50.00", "50.00 MB of 100.00 MB"},
        {5, 0, "100.00", "0 bytes of 0 bytes"},
    };
    for (const auto& [done, total, percent, text] : progress) {
        EXPECT_THAT(Show(FileTransferProgressMessage("7", done, total)),
                    ElementsAre(HasSubstr("<percentage>" + percent + "</percentage><text>" + text + "</text>")));
    }
    // The bytes themselves, from which the screen tells the speed.
    EXPECT_THAT(Show(FileTransferProgressMessage("7", 5000, 10485760)),
                ElementsAre(HasSubstr("</text><done>5000</done><total>10485760</total></progress>")));
    // The bytes done are held to the total, so 5 of 0 is sent as 0 of 0.
    EXPECT_THAT(Show(FileTransferProgressMessage("7", 5, 0)), ElementsAre(HasSubstr("<done>0</done><total>0</total>")));
}

TEST_F(Renderings, TheFirstChatLineIntroducesItsSender) {
    // Gives bob a picture on disk, without which there would be no path to announce below.
    WriteFileAtomically(PictureFileOf("bob"), "picture");
    const IMNoticeMessage line("aGk=", IMNoticeCode::Chat, "bob", false);
    const auto params = StartsWith("IM.bob IMPARAMS");
    const auto text = "IM.bob IM <whoami></whoami><buddy>bob</buddy><imdata>aGk=</imdata>";
    // The parameters are sent twice, before and after the notice that the sender is not a contact,
    // and the text comes only after them.
    EXPECT_THAT(Show(line),
                ElementsAre("+IM.bob", params, "IM.bob NOTABUDDY", params, text, StartsWith("IM.bob FEATUREMAP"),
                            StartsWith("IM.bob BUDDYCUSTOMPICPATH <path>file:///")));
    // Later lines skip the introduction, but the notice about the unknown contact is repeated, now
    // after the text.
    EXPECT_THAT(Show(line), ElementsAre(text, "IM.bob NOTABUDDY"));

    EXPECT_THAT(Show(BuddyOpMessage("bob", BuddyOp::Removed)),
                ElementsAre("IM.bob BUDDYDELETED", "MAIN BUDDY_CONFIRMDELETE <sipid>bob</sipid>"));
    // Removing the contact took the picture along.
    EXPECT_FALSE(PictureUrlOf("bob"));
}

TEST_F(Renderings, AWhiteboardGetsTheStrokesAndClosesWithItsPeer) {
    // The first stroke opens the window, and is delivered only after the parameters and the state.
    EXPECT_THAT(Show(IMNoticeMessage("line", IMNoticeCode::Whiteboard, "bob", true)),
                ElementsAre("+WB.bob", StartsWith("WB.bob WHITEBOARDPARAMS"), StartsWith("WB.bob WHITEBOARDSTATE"),
                            "WB.bob WHITEBOARDDATA <wbdata>line</wbdata>"));
    // Presence goes to the open whiteboard as well as to the main window.
    EXPECT_THAT(Show(PresenceMessage("bob", "Online")),
                ElementsAre("MAIN CANSHOWTOAST <sipid>bob</sipid>", StartsWith("MAIN PRESENCE "),
                            StartsWith("WB.bob PRESENCE ")));
    // The first two lines are left open. The whiteboard gets no presence line this time, only its
    // closing.
    EXPECT_THAT(Show(PresenceMessage("bob", "Offline")), ElementsAre(_, _, "-WB.bob"));
    EXPECT_THAT(Toasts(), testing::Contains("The whiteboard closed: bob went offline."));
}

TEST_F(Renderings, NoticesAboutContactsReachTheMainWindow) {
    EXPECT_THAT(Show(BuddyDataEvent("bob", "", "CustomMessage", "</data>&")),
                ElementsAre("MAIN CUSTOMMSGUPDATE <sipid>bob</sipid><msg>&lt;/data&gt;&amp;</msg>"));
    // The kind of data is matched by case: this spelling does nothing, while Avatar in the next
    // test has an effect.
    EXPECT_THAT(Show(BuddyDataEvent("bob", "add", "avatar", "")), IsEmpty());
    // The last argument separates the two notices: false asks to confirm the contact and fetches
    // the pictures, true passes on a request together with its key.
    EXPECT_THAT(Show(AuthRequestMessage("bob", "", false)),
                ElementsAre("MAIN BUDDY_CONFIRM <sipid>bob</sipid>", "MAIN GETBUDDYCUSTOMPICS <sipid>bob</sipid>"));
    EXPECT_THAT(Show(AuthRequestMessage("bob", "k", true)),
                ElementsAre("MAIN AUTH_REQUEST <sipid>bob</sipid><AID>k</AID>"));
    EXPECT_THAT(Show(BuddyListMessage("group", {})), IsEmpty());
}

TEST_F(Renderings, NoticesOfRecordingsAndPicturesReachTheWindowsThatListThem) {
    windows.SetDisplayInfo({"bob|Bob|"});
    // Only open windows are told, so those that list recordings or parties are opened first.
    for (const char* window : {"VOICEMSG", "VIDEOMSGS", "APPSHCONF"})
        windows.OpenWindow(window);
    Take();
    // Each row gives the notice, the exact lines in order, and the toast, where empty means that
    // none is looked for. A party that leaves a sharing conference is told to that window and not
    // to the main one.
    const std::tuple<BuddyDataEvent, Lines, std::string> cases[] = {
        {{"bob", "add", "VoiceMessage", ""},
         {"MAIN VOICEMESSAGEUPDATE", "VOICEMSG VOICEMESSAGEUPDATE"},
         "New voice message from Bob"},
        {{"bob", "add", "VideoMessage", ""},
         {"MAIN VIDEOMESSAGEUPDATE", "VIDEOMSGS VIDEOMESSAGEUPDATE"},
         "New video message from Bob"},
        {{"bob", "delete", "VideoProfile", ""},
         {"MAIN VIDEOPROFILEUPDATE <sipid>bob</sipid><action>delete</action>"},
         ""},
        {{"bob", "add", "Avatar", ""}, {"MAIN GETBUDDYCUSTOMPICS <sipid0>bob</sipid0>"}, ""},
        {{"bob", "delete", "Avatar", ""}, {"MAIN BUDDYCUSTOMPICPATH <sipid>bob</sipid><path></path>"}, ""},
        {{"bob", "left", "AppShare", "cy"}, {"APPSHCONF CONFLEFT2 <dinfo>cy</dinfo>"}, ""},
    };
    for (const auto& [event, expected, toast] : cases) {
        EXPECT_EQ(Show(event), expected) << event.TypeInfo;
        if (!toast.empty()) {
            EXPECT_THAT(Toasts(), testing::Contains(toast));
        }
    }

    // The host of an application-sharing conference sees its parties go, and its end.
    for (const SessionCode code : {PartyLeft, ConferenceEnded}) {
        SessionEvent notice(code, "7", CollabType::AppShare);
        notice.ConfSession = ConferenceKind::AppShare;
        EXPECT_THAT(Show(notice),
                    ElementsAre(code == PartyLeft ? "APPSHCONF CONFLEFT2 <callid>7</callid>" : "-APPSHCONF"));
    }
    EXPECT_THAT(Toasts(), testing::Contains("The sharing conference has ended."));
}

TEST_F(Renderings, EveryFailedSignInLeavesAFreshSignedOutClient) {
    // All three get the code 403, but only the SIP failure passes it on in its reason.
    const std::pair<SignInResult, std::string> cases[] = {{SignInResult::NoNetwork, "nonetwork"},
                                                          {SignInResult::SipFailed, "sipfailed:403"},
                                                          {SignInResult::MultipleLogin, "multilogin"}};
    for (const auto& [result, reason] : cases) {
        windows.OpenWindow("CALL");
        windows.SetLoginState(LoginState::Busy);
        // A value that the reset must replace: the check for anything but 0 below shows that the
        // old bits did not survive.
        app.Engine().SetFeatureBits("0");
        Take();
        EXPECT_THAT(Show(RegisterResponseMessage(result, 403)),
                    ElementsAre("-CALL", "MAIN SIGNINERROR <reason>" + reason + "</reason>"));
        EXPECT_EQ(windows.GetLoginState(), LoginState::SignedOut);
        EXPECT_NE(app.Engine().GetFeatureBits(), "0");
    }

    // A peer-to-peer login that fails (P2PFAILED) ends the same way, silently.
    windows.OpenWindow("CALL");
    windows.SetLoginState(LoginState::SignedIn);
    Take();
    // The closing is the only line, with no SIGNINERROR as in the cases above.
    EXPECT_THAT(Show(PreloginResponseMessage(PreloginCommand::Failed)), ElementsAre("-CALL"));
    EXPECT_EQ(windows.GetLoginState(), LoginState::SignedOut);

    // The next session's end is no longer blamed on the other sign-in.
    Command(UiCommand("REGISTER").Add("uid", "me"));
    // Matches the whole line, so an added reason would fail. The last case of the loop was a
    // sign-in elsewhere, which the new REGISTER has to clear.
    EXPECT_THAT(Show(SignalMessage(EngineEventType::SignedOut)), testing::Contains("MAIN SIGNEDOUT"));
}

TEST_F(Renderings, ARegistrationAfterTheSignInOnlyTellsTheMainWindow) {
    // The answer to the prelogin leaves the client signed in already, before the sign-in's own steps.
    windows.SetLoginState(LoginState::SignedIn);
    Take();
    // With true as the last argument, even the code 408 is merely passed on: no window closes and
    // the login state stays.
    EXPECT_THAT(Show(RegisterResponseMessage(SignInResult::Registered, 408, true)),
                ElementsAre("MAIN REGISTERRESPONSE <code>408</code><status></status>"));
    EXPECT_EQ(windows.GetLoginState(), LoginState::SignedIn);
    // Without that argument the steps of a full sign-in run, of which the request for the weather
    // is one sign.
    EXPECT_THAT(Show(RegisterResponseMessage(SignInResult::Registered, 200)),
                testing::Contains(HasSubstr("GETWEATHER")));
}

TEST_F(Renderings, ALateSignInDoesNotUndoASignOut) {
    // While this is set, a successful registration and a new call are both dropped without a line
    // to any window.
    windows.SetSigningOut(true);
    EXPECT_THAT(Show(RegisterResponseMessage(SignInResult::Registered, 200)), IsEmpty());
    EXPECT_THAT(Show(Session(AudioOffered)), IsEmpty());
}

}  // namespace
}  // namespace ilumerio
