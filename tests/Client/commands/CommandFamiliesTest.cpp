#include <filesystem>

#include "Client/windows/BaseFrame.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "settings/UserKeys.h"
#include "tests/Client/ClientFixture.h"
#include "tests/support/FullDisk.h"

namespace ilumerio {
namespace {

using testing::Contains;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Matcher;
using testing::Not;
using testing::StartsWith;

using Commands = test::ClientFixture;

struct Case {
    Envelope command;
    std::vector<std::string> lines;  ///< A line that ends in "..." need only begin with the rest.
};

std::vector<Matcher<std::string>> Matching(const std::vector<std::string>& lines) {
    std::vector<Matcher<std::string>> matchers;
    for (const std::string& line : lines) {
        if (line.ends_with("...")) {
            matchers.push_back(StartsWith(line.substr(0, line.size() - 3)));
        } else {
            matchers.push_back(line);
        }
    }
    return matchers;
}

// What each family answers without a session, in the order of one screen's use: a later case may rely on the windows
// and names that an earlier one left.
TEST_F(Commands, EachFamilyAnswersInItsWindows) {
    const std::string bobInfo = "<DINFO><D><I>bob</I><Y>Bob &lt;&amp;&gt;</Y></D></DINFO>";
    const Case cases[] = {
        // Lists and their display names.
        {UiCommand("SHOWCALLLOGS").Add("sipid", "bob"),
         {"+CALLLOGS", "CALLLOGS DISPLAYINFO <DINFO></DINFO>",
          "CALLLOGS LOADCALLLOGSPARAMS <sipid>bob</sipid><dinfo>bob</dinfo>",
          "CALLLOGS SHOWCALLLOGS <sipid>bob</sipid>"}},
        {UiCommand("SHOWVOICEMESSAGES").Add("sipid", "bob"),
         {"+VOICEMSG", "VOICEMSG DISPLAYINFO <DINFO></DINFO>",
          "VOICEMSG LOADVOICEMSGPARAMS <sipid>bob</sipid><dinfo>bob</dinfo>"}},
        {UiCommand("WEBSERVERURLPREFIX").Add("url", "https://web/videos/"), {}},
        {UiCommand("SHOWVIDEOMESSAGES"),
         {"+VIDEOMSGS", "VIDEOMSGS DISPLAYINFO <DINFO></DINFO>",
          "VIDEOMSGS LOADVIDEOMSGPARAMS <sipid></sipid><dinfo></dinfo><url>https://web/videos/</url>"}},
        {UiCommand("SHOWOFFLINEMSGS"),
         {"+OFFLINEMSGS", "OFFLINEMSGS DISPLAYINFO <DINFO></DINFO>",
          "OFFLINEMSGS LOADOFFLINEMSGS <sipid></sipid><dinfo></dinfo>"}},
        {UiCommand("DISPLAYINFO").Add("info", "bob|Bob <&>"),
         {"CALLLOGS DISPLAYINFO " + bobInfo, "VIDEOMSGS DISPLAYINFO " + bobInfo, "VOICEMSG DISPLAYINFO " + bobInfo,
          "OFFLINEMSGS DISPLAYINFO " + bobInfo}},
        {UiCommand("CONTACTUPDATED").Add("buddy", "bob"),
         {"CALL CONTACTUPDATED <buddy>bob</buddy><dinfo>Bob &lt;&amp;&gt;</dinfo>", "CALLLOGS CONTACTUPDATED ...",
          "MAIN CONTACTUPDATED ...", "OFFLINEMSGS CONTACTUPDATED ...", "VIDEOMSGS CONTACTUPDATED ...",
          "VOICEMSG CONTACTUPDATED ..."}},

        // Forwarded as they came.
        {UiCommand("GETCONTACTLIST").Add("x", "1"), {"MAIN GETCONTACTLIST <x>1</x>"}},
        {UiCommand("CONTACTLIST").Add("source", "CALLLOGS").Add("x", "1"),
         {"CALLLOGS CONTACTLIST <source>CALLLOGS</source><x>1</x>"}},
        {UiCommand("CANPLACECALL").Add("sipid", "bob").Add("source", "CALL"),
         {"MAIN CANPLACECALL <sipid>bob</sipid><source>CALL</source>"}},
        {UiCommand("CALLACTIONFROMENU").Add("action", "hold"), {"CALL CALLACTIONFROMENU <action>hold</action>"}},
        {UiCommand("SETCALLLOGSCOUNT").Add("count", "3"), {"MAIN SETCALLLOGSCOUNT <count>3</count>"}},
        {UiCommand("SETVIDEOMESSAGESCOUNT").Add("count", "4"), {"MAIN SETVIDEOMESSAGESCOUNT <count>4</count>"}},
        {UiCommand("REMOVEACTIVESHAREENTRY").Add("callid", "3"), {"MAIN REMOVEACTIVESHAREENTRY <callid>3</callid>"}},
        {UiCommand("DISPLAYOFFLINEMESSAGE").Add("a", "1"), {"OFFLINEMSGS DISPLAYOFFLINEMESSAGE <a>1</a>"}},

        // Windows of their own.
        {UiCommand("SHOWIPTV").Add("sipid", "bob"), {"+IPTV", "IPTV LOADIPTVPARAMS <sipid>bob</sipid>"}},
        {UiCommand("SHOWINTERNETRADIO").Add("sipid", "bob"),
         {"+IRADIO", "IRADIO LOADINTERNETRADIOPARAMS <sipid>bob</sipid>"}},
        {UiCommand("SHOWRSSREADER").Add("sipid", "bob"),
         {"+RSS", "RSS LOADRSSREADERPARAMS <sipid>bob</sipid><dinfo>Bob &lt;&amp;&gt;</dinfo>"}},
        {UiCommand("SHOWSTOCKS").Add("sipid", "bob"), {"+STOCKS", "STOCKS LOADSTOCKSPARAMS <sipid>bob</sipid>"}},
        {UiCommand("SHOWBROADCASTSMS").Add("sipid0", "123").Add("name0", "Bob"),
         {"+BSMS.202cb962ac59075b964b07152d234b70",
          "BSMS.202cb962ac59075b964b07152d234b70 BROADCASTSMSPARAMS "
          "<whoami></whoami><id0><sipid>123</sipid><name>Bob</name></id0>"}},
        {UiCommand("VIEWVIDEO").Add("url", "https://web/v").Add("title", "Bob's").Add("sipid", "bob"),
         {"+VIEWVIDEO", "VIEWVIDEO VIEWVIDEO <url>https://web/v</url><title>Bob's</title><sipid>bob</sipid>",
          "VIEWVIDEO DINFO <dinfo>Bob &lt;&amp;&gt;</dinfo>"}},

        // Presence, albums and ring tones.
        {UiCommand("CHANGEPRESENCE").Add("state", "busy"),
         {"MAIN CHANGEOFPRESENCE <status>ok</status>", "MAIN PRESENCECHANGED <presence>BUSY</presence>"}},
        {UiCommand("CHANGEPRESENCE").Add("state", "Appear Offline"),
         {"MAIN PRESENCECHANGED <presence>APPEAR OFFLINE</presence>"}},
        {UiCommand("GETALBUMS"), {"MAIN ALBUMLIST <albums></albums><albums_present>false</albums_present>"}},
        {UiCommand("CREATEALBUM").Add("name", "Trip"),
         {"+MYALBUMS",
          "MYALBUMS ALBUMLIST <albums><album><name>Trip</name></album></albums><albums_present>true</albums_present>"}},
        {UiCommand("DELETEALBUM").Add("name", "Trip"),
         {"MYALBUMS ALBUMLIST <albums></albums><albums_present>false</albums_present>"}},
        {UiCommand("SETRINGTONE").Add("sipid", "bob").Add("ringtonepath", "/tones/bob.wav"), {}},
        {UiCommand("GETRINGTONE").Add("sipid", "bob"),
         {"MAIN RINGTONE <sipid>bob</sipid><ringtonepath>/tones/bob.wav</ringtonepath><status>enabled</status>"}},
        {UiCommand("SETRINGTONE").Add("sipid", "bob").Add("ringtonepath", ""), {}},
        {UiCommand("GETRINGTONE").Add("sipid", "bob"),
         {"MAIN RINGTONE <sipid>bob</sipid><ringtonepath></ringtonepath><status>default</status>"}},

        // Refused without a session, in the window that asked.
        {UiCommand("PLACECALL").Add("sipid", "bob").Add("source", "CALLLOGS"),
         {"CALLLOGS UNABLETO <feature>call</feature>"}},
        {UiCommand("STARTVIDEO").Add("sipid", "bob"), {"MAIN UNABLETO <feature>video</feature>"}},
        {UiCommand("HOLDCALL").Add("callid", "7"), {"CALL UNABLETO <feature>hold</feature>"}},
        {UiCommand("UNHOLDCALL").Add("callid", "7"), {"CALL UNABLETO <feature>resume</feature>"}},

        // Closing.
        {UiCommand("CLOSEVIDEOWINDOW"), {"-VIEWVIDEO"}},

        // A missing key in bold, or one that is only nearly right, changes nothing.
        {UiCommand("VIEWVIDEO").Add("title", "none"), {}},
        {UiCommand("CONTACTLIST").Add("x", "1"), {}},
        {UiCommand("showstocks").Add("sipid", "bob"), {}},
        {UiCommand("PLACECALL").Add("sipid", ""), {}},
    };

    windows.OpenWindow("CALL");
    Take();
    for (const auto& [command, lines] : cases) {
        Command(command);
        EXPECT_THAT(Take(), ElementsAreArray(Matching(lines))) << command.Xml();
        if (command.Name() == "VIEWVIDEO" && windows.IsOpen("VIEWVIDEO")) {
            EXPECT_EQ(windows.FindWindowByName("VIEWVIDEO")->windowTitle(), "Bob's");
        }
    }
}

// Each change still applies; the user hears that it lasts only until the client quits.
TEST_F(Commands, AChangeThatCannotBeSavedIsToldInTheWindowThatMadeIt) {
    const std::string notSaved = "MAIN PREFERENCESNOTSAVED <reason>diskfull</reason>";
    const std::pair<Envelope, std::string> cases[] = {
        {UiCommand("CREATEALBUM").Add("name", "Trip"), "MYALBUMS ALBUMSNOTSAVED"},
        {UiCommand("DELETEALBUM").Add("name", "Trip"), "MYALBUMS ALBUMSNOTSAVED"},
        {UiCommand("SETRINGTONE").Add("sipid", "bob").Add("ringtonepath", "/tones/bob.wav"), notSaved},
        {UiCommand("SETRINGBACKTONE"), notSaved},
        {UiCommand("STOREWEATHER").Add("icao", "BIRK"), notSaved},
        {UiCommand("SETSKIN").Add("skin", "Dark"), notSaved},
        {UiCommand("DISABLEAUTOLOGIN"), notSaved},
    };
    for (const auto& [command, told] : cases) {
        {
            const test::FullDisk full;
            Command(command);
            EXPECT_THAT(Take(), Contains(told)) << command.Xml();
        }
        Command(command);
        EXPECT_THAT(Take(), Not(Contains(told))) << command.Xml();
    }
    Command(UiCommand("GETRINGTONE").Add("sipid", "bob"));
    EXPECT_THAT(Take(), Contains(StartsWith("MAIN RINGTONE <sipid>bob</sipid><ringtonepath>/tones/bob.wav<")));

    // Deleting a contact takes its tone out of the file; one without a tone has nothing to write.
    {
        const test::FullDisk full;
        Command(UiCommand("DELETECONTACT").Add("sipid", "bob"));
        EXPECT_THAT(Take(), Contains(StartsWith("MAIN PREFERENCESNOTSAVED")));
        Command(UiCommand("DELETECONTACT").Add("sipid", "eve"));
        EXPECT_THAT(Take(), Not(Contains(StartsWith("MAIN PREFERENCESNOTSAVED"))));
    }

    // Only a full disk is worth making room on.
    const std::string configuration = GetUserFolder() + kApplicationName + ".cfg";
    RemoveFile(configuration);
    ASSERT_TRUE(CreateFolder(configuration));
    Command(UiCommand("SETSKIN").Add("skin", "Dark"));
    EXPECT_THAT(Take(), Contains("MAIN PREFERENCESNOTSAVED"));
    std::filesystem::remove(configuration);
}

TEST_F(Commands, TheMainWindowHearsWhileTheKeysCannotBeSaved) {
    RemoveFile(GetUserFolder() + UserKeys::kFileName);
    {
        const test::FullDisk full;
        Command(UiCommand("MAINREADY"));
        EXPECT_THAT(Take(), Contains("MAIN KEYSNOTSAVED <reason>diskfull</reason>"));
    }
    Command(UiCommand("MAINREADY"));
    EXPECT_THAT(Take(), Not(Contains(StartsWith("MAIN KEYSNOTSAVED"))));
}

TEST_F(Commands, MalformedXmlChangesNothing) {
    for (const char* xml :
         {"<flex2Xelvar><command>SHOWSTOCKS</command><data><sipid>bob</data></flex2Xelvar>",
          "<flex2Xelvar><command>SHOWSTOCKS</command><data><sipid>b&ob</sipid></data>", "SHOWSTOCKS"}) {
        script.Take({"MAIN", "SHOWSTOCKS", xml});
        EXPECT_THAT(Take(), IsEmpty()) << xml;
    }
}

}  // namespace
}  // namespace ilumerio
