/*
 * Pins down the text formats that the client exchanges with its screens, with a second instance of
 * itself and with its configuration file. Most tests feed a parser literal text, or send a value
 * through an encoder and back, and compare the result. No window or engine is started; the URL
 * test alone writes a file, in a temporary folder.
 */
#include <gmock/gmock.h>

#include "Client/app/HandOver.h"
#include "Client/app/StartUpChecks.h"
#include "Client/commands/CommandTable.h"
#include "Client/protocol/Envelope.h"
#include "Client/protocol/FilePaths.h"
#include "Client/protocol/Menu.h"
#include "Client/protocol/Secrets.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The data is pasted in unescaped, so a test can close the element and open another. Malformed
// text makes value() throw, which fails the test.
CommandData Parsed(const std::string& data, const std::string& name = "X") {
    return CommandData::Parse(name, "<any><data>" + data + "</data></any>").value();
}

TEST(CommandData, MergesDataElementsAndKeepsTheFirstOfAKey) {
    // The text closes the first data element and opens a second, with c between them and so
    // ignored. The a of the first wins over the 3 of the second, and n, which holds just an
    // element, is empty.
    EXPECT_THAT(Parsed("<a> 1\n &amp; 2</a><n><x>y</x></n></data><c>no</c><data><a>3</a><b>4</b>").All(),
                ElementsAre(Pair("a", "1 & 2"), Pair("b", "4"), Pair("n", "")));
    EXPECT_FALSE(CommandData::Parse("X", "<a><data></a>"));
    // The path of OPENFILE is taken as it stands: the double blank, the entity and even the stray
    // bracket survive.
    EXPECT_EQ(Parsed("<filepath>/a  &amp; <b</filepath>", "OPENFILE")["filepath"], "/a  &amp; <b");
}

TEST(CommandData, AListEndsAtTheNumberOfEntries) {
    // Two entries mean that only the indexes 0 and 1 are tried, so sipid2 is missed. An unrelated
    // third entry extends the search to 2 and finds it.
    const std::string gapped = "<sipid0>a</sipid0><sipid2>c</sipid2>";
    EXPECT_THAT(Parsed(gapped).ListValues("sipid"), ElementsAre("a"));
    EXPECT_THAT(Parsed(gapped + "<imdata/>").ListValues("sipid"), ElementsAre("a", "c"));
    EXPECT_EQ(Parsed("<x/><CT1_ID>b</CT1_ID>").List("CT", "_ID").at(0).index, 1);
}

TEST(CommandData, ADialogsChoiceSurvivesEverySpellingOfTheData) {
    // The last spelling already holds a result, which the new one must replace.
    for (const char* xml : {"<a><data/></a>", "<a><data /></a>", "<a><data ></data></a>", "<a />",
                            "<a><data><r.e.s.u.l.t>L2V0Yw==</r.e.s.u.l.t></data></a>"}) {
        EXPECT_EQ(CommandData::Parse("X", WithDialogResult(xml, "/a <b>"))->DialogResult(), "/a <b>") << xml;
    }
}

TEST(CommandTable, RunsOnlyKnownAndCompleteCommands) {
    std::vector<std::string> ran;
    const auto note = [&](const CommandData& data) { ran.push_back(data.Name()); };
    CommandTable table;
    table.Add("HOLD", note, {"callid"});
    table.AddPrefix("CLOSE", note);
    // Names are matched by case and in full, or from the start for a prefix: HOLDS and CLOS both
    // miss.
    for (const char* name : {"HOLD", "hold", "HOLDS", "CLOSE.7", "CLOS"})
        table.Run(Parsed("<callid>1</callid>", name));
    // A required field that is present but empty counts as missing.
    table.Run(Parsed("<callid/>", "HOLD"));
    EXPECT_THAT(ran, ElementsAre("HOLD", "CLOSE.7"));
}

TEST(Secrets, AreLeftOutOfTheLog) {
    for (const std::string name : {"pwd", "ftpPassWord", "AID", "aid", "CT12_AID", "RR0_AID", "SID", "NEWSID"}) {
        EXPECT_EQ(HideSecrets("<" + name + " a='1'>x<![CDATA[<y>]]></" + name + "><sipid>me</sipid>"),
                  "<" + name + " a='1'></" + name + "><sipid>me</sipid>");
    }
    // Without a closing tag, everything to the end is taken for the secret.
    EXPECT_EQ(HideSecrets("<pwd/><a>1</a><pwd>never closed"), "<pwd/><a>1</a><pwd>");
    EXPECT_EQ(HideSecrets(UiEvent("WS_URL").Add("url", "https://host:1/TOKEN/").Xml()),
              UiEvent("WS_URL").Add("url", "https://host:1").Xml());
}

TEST(FilePaths, AnyNameSurvivesAUrlAndAList) {
    // These names hold the characters that have a meaning in a URL or separate the list, one of
    // them at the very end.
    const std::vector<std::string> paths{"/a:b/c|d.jpg", "/é +%41#?.png", "/ends|"};
    for (const std::string& path : paths)
        EXPECT_EQ(PathOfFileUrl(FileUrl(path)), path);
    EXPECT_EQ(FileUrl("/a b#"), "file:///a%20b%23");
    EXPECT_EQ(SplitFileList(JoinFileList(paths)), paths);
    // Paths begin with a slash, so a bar followed by one would read back as two paths. Such an
    // entry is left out of the list.
    EXPECT_EQ(JoinFileList({"/folder|/etc/passwd", "/a"}), "/a|");
    EXPECT_THAT(SplitFileList("|"), IsEmpty());
}

TEST(Menu, HasOneLevelOfSubmenus) {
    const auto menu = ParseMenu(R"(<m><other/><menuitem type="check"/><menuitem type="separator"/>
        <menuitem label="S"><menuitem data="d" enabled="False"><menuitem/></menuitem></menuitem></m>)");
    // Stops the test here on a mismatch, as the lines below index into the menu.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].kind, MenuEntry::Kind::Separator);
    const MenuEntry& inner = menu[1].entries.at(0);
    // Its own nested item does not make it a submenu, and the capitalised False does not disable
    // it.
    EXPECT_TRUE(inner.kind == MenuEntry::Kind::Item && inner.enabled && inner.data == "d");
}

TEST(HandOver, CarriesTheFirstRequestOfTheCommandLine) {
    // The first of two requests wins, but a call wins over a bare -q. A stray word counts too: b
    // replaces a in the second case, and x makes the quit stand in the fifth.
    const std::pair<std::string, std::string> cases[] = {
        {"-callto a -smsto b", "callto=a"},
        {"/smsto a --unknown b", "smsto=b"},
        {"-q", "quit=quit"},
        {"-q -callto a", "callto=a"},
        {"-q x -callto a", "quit=quit"},
        {"-CALLTO a", ""},
        {"-u me -p secret", ""},
        {"-callto a;quit=quit", ""},
    };
    for (const auto& [line, request] : cases) {
        const HandOver sent = HandOver::Of(ClientCommandLineInfo::Parse(Split(line, ' ')));
        const auto taken = HandOver::Decode(sent.Encode("key"), "key");
        EXPECT_EQ(taken.value().id, sent.id);
        EXPECT_EQ(Join(taken->requests, ";"), request) << line;
    }
    // A request of this length is not handed over at all: its encoding is empty.
    EXPECT_EQ(HandOver::Of({.callTo = std::string(1024, 'a')}).Encode("key"), "");
    EXPECT_FALSE(HandOver::Decode("YWJj", "key"));
}

TEST(WebServiceUrl, MayBeOverriddenButNotByPlainHttp) {
    const test::TempFolder install;
    // The first line of the file counts, and the scheme is compared without regard to case. Plain
    // HTTP, even after a blank, and an empty file both fall back to the configured address.
    const std::pair<std::string, std::string> cases[] = {{"HTTPS://a/\r\nmore", "HTTPS://a/"},
                                                         {"HtTp://a/", "configured"},
                                                         {" http://a/", "configured"},
                                                         {"", "configured"}};
    for (const auto& [file, url] : cases) {
        WriteFileAtomically(install.Path("xelvar_url.txt"), file);
        EXPECT_EQ(ChooseWebServiceUrl(install.Path(), "configured"), url);
    }
}

}  // namespace
}  // namespace ilumerio
