#include <gmock/gmock.h>

#include "platform/system/Files.h"
#include "settings/MasterConfig.h"
#include "settings/UserDataConfig.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace ilumerio {
namespace {

using testing::HasSubstr;
using testing::Not;

class SettingsFiles : public testing::Test {
protected:
    std::string Read(const std::string& name) const { return ReadFile(m_Folder.Path(name)).value_or("missing"); }
    void Write(const std::string& name, std::string_view text) const { WriteFileAtomically(m_Folder.Path(name), text); }

    test::TempFolder m_Folder;
    MasterConfig m_Config{m_Folder.Path()};
};

TEST_F(SettingsFiles, TheConfigurationHasItsLayout) {
    m_Config.SetWriteSip(false);
    m_Config.SetDevices({.Speaker = "A & <B>"});
    m_Config.SetSysCredentials("ann@x", "secret");
    ASSERT_TRUE(m_Config.Save());
    EXPECT_EQ(Read("iLumerio.cfg"),
              "<Config>\n\t<AV>\n\t\t<Speaker>A &amp; &lt;B&gt;</Speaker>\n\t\t<SpeakerVolume></SpeakerVolume>\n"
              "\t\t<Mic></Mic>\n\t\t<MicVolume></MicVolume>\n\t\t<MicAttribute>2</MicAttribute>\n"
              "\t\t<VideoCamera></VideoCamera>\n\t</AV>\n"
              "\t<SYS>\n\t\t<Login>ann@x</Login>\n\t\t<Password></Password>\n\t</SYS>\n"
              "\t<MISC>\n\t\t<DebugMode>0</DebugMode>\n\t\t<Skin>DEFAULT</Skin>\n\t</MISC>\n"
              "\t<QOS>\n\t\t<SG>0</SG>\n\t\t<FT>0</FT>\n\t\t<SH>0</SH>\n\t\t<AS>0</AS>\n\t\t<VS>0</VS>\n"
              "\t\t<AC>0</AC>\n\t\t<VC>0</VC>\n\t</QOS>\n</Config>");
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(m_Folder.Path("iLumerio.cfg")).permissions(),
              perms::owner_read | perms::owner_write);
}

TEST_F(SettingsFiles, ARememberedPasswordIsEncipheredAndForgottenWithAutoLogin) {
    m_Config.SetAutoLogin(true);
    m_Config.SetDevices({.Mic = "Two  <blanks>"});
    m_Config.SetSysCredentials("a@b@c", "first");
    m_Config.SetSysCredentials("a_b_c", "open sesame");
    m_Config.Save();
    EXPECT_THAT(Read("iLumerio.cfg"), Not(HasSubstr("sesame")));

    MasterConfig loaded(m_Folder.Path());
    ASSERT_TRUE(loaded.Load());
    const MasterConfigSysSettings sys = loaded.GetUserId();
    EXPECT_EQ(std::tuple(sys.Login, sys.UserId, sys.Password), std::tuple("a@b@c", "a_b_c", "open sesame"));
    EXPECT_TRUE(loaded.IsAutoLogin());
    EXPECT_EQ(loaded.GetAV().Mic, "Two  <blanks>");

    loaded.SetAutoLogin(false);
    loaded.SetAutoLogin(true);
    loaded.Save();
    EXPECT_THAT(Read("iLumerio.cfg"), HasSubstr("<Password></Password>"));
}

TEST_F(SettingsFiles, ReadingIsLenientAndSomeSectionsAreOnlyRead) {
    Write("iLumerio.cfg",
          "<Any><QOS><FT/><SG>7x</SG></QOS><New/><AV><SpeakerVolume/><MicVolume> 40 </MicVolume><Mic>a</Mic><Mic> b "
          "</Mic><New>1</New></AV>"
          "<P2P><Stun>10.0.0.1</Stun><TunnelPort>443</TunnelPort></P2P><XCAP><ServerAddress>x</ServerAddress></XCAP>"
          "<SIP><Domain>d</Domain></SIP><SYS><Password/></SYS></Any>");
    ASSERT_TRUE(m_Config.Load());
    EXPECT_EQ(std::tuple(m_Config.GetQos().FT, m_Config.GetQos().SG), std::tuple(-1, 7));
    // A volume that was never saved stays so.
    const MasterConfigAvSettings av = m_Config.GetAV();
    EXPECT_EQ(std::tuple(av.SpeakerVolume, av.MicVolume, av.Mic), std::tuple("", "40", "b"));
    EXPECT_EQ(std::tuple(m_Config.GetP2P().Stun, m_Config.GetP2P().TunnelPort), std::tuple("10.0.0.1", 443));
    EXPECT_EQ(m_Config.GetXcap().ServerAddress, "x");
    EXPECT_FALSE(m_Config.IsAutoLogin());

    m_Config.Save();
    EXPECT_THAT(Read("iLumerio.cfg"),
                testing::AllOf(HasSubstr("<Domain>d</Domain>"), Not(HasSubstr("P2P")), Not(HasSubstr("XCAP"))));
}

TEST_F(SettingsFiles, ADamagedFileIsSetAside) {
    Write("iLumerio.cfg", "<Config><MISC><Skin>RED</Skin>");
    EXPECT_FALSE(m_Config.Load());
    EXPECT_EQ(m_Config.GetMISC().Skin, "DEFAULT");
    m_Config.Save();
    EXPECT_EQ(Read("iLumerio.cfg.damaged"), "<Config><MISC><Skin>RED</Skin>");
}

TEST_F(SettingsFiles, EachUserHasFilesInsideTheFolder) {
    UserDataConfig data(m_Folder.Path());
    data.SavePreferences({.SetIdlePresenceValue = "Busy"});
    data.SetUser("../ann@x");
    data.StoreWeather("EGLL");
    data.SetRingTone("bob", "/old.mp3");
    data.SetRingTone("bob", "/R&B.mp3");
    data.SetRingTone("eve", "/eve.mp3");
    data.SetRingTone("eve", "");
    EXPECT_THAT(Read(".._ann_x.config"),
                testing::StartsWith("<SystemDataConfig>\n\t<OTHER>\n\t\t<ClickOnContactAction>0<"));
    EXPECT_EQ(Read(".._ann_x.weather"), "<SystemDataConfig><Weather><Code>EGLL</Code></Weather></SystemDataConfig>");
    EXPECT_EQ(Read(".._ann_x.ringtone"),
              "<SystemDataConfig>\t<TONE><Id>bob</Id><Path>/R&amp;B.mp3</Path></TONE>\n</SystemDataConfig>");

    const auto choices = [&data] {
        return std::tuple(data.GetPreferences().SetIdlePresenceValue, data.GetWeather(), data.GetRingTone("bob"));
    };
    data.SetUser("carol");
    EXPECT_EQ(choices(), std::tuple("Away", "", ""));
    data.SetUser("../ann@x");
    EXPECT_EQ(choices(), std::tuple("Busy", "EGLL", "/R&B.mp3"));
    EXPECT_EQ(data.GetPreferences().FileTransferStore, m_Folder.Path("ReceivedFiles/"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder.Path("ReceivedFiles")));

    Write("dan.config", "<SystemDataConfig><OTHER><FileTransferStore/><FunTone>1</FunTone></OTHER></SystemDataConfig>");
    data.SetUser("dan");
    EXPECT_EQ(std::tuple(data.GetPreferences().FileTransferStore, data.GetPreferences().FunTone),
              std::tuple(m_Folder.Path("ReceivedFiles/"), "1"));
}

// On a full disk each choice still applies, and the stored files keep what they had.
TEST_F(SettingsFiles, AChoiceThatCannotBeWrittenAppliesAndSaysSo) {
    UserDataConfig data(m_Folder.Path());
    data.SetUser("ann");
    data.StoreWeather("EGLL");
    data.SavePreferences({.SetIdlePresenceValue = "Busy"});
    const std::string stored = Read("ann.config");
    {
        const test::FullDisk full;
        EXPECT_FALSE(data.SavePreferences({.SetIdlePresenceValue = "Away"}));
        EXPECT_FALSE(data.StoreWeather("BIRK"));
        EXPECT_FALSE(data.SetRingTone("bob", "/bob.mp3"));
        EXPECT_FALSE(data.SaveRingTones());
        EXPECT_FALSE(m_Config.Save());
        EXPECT_FALSE(data.SetUser("ann"));  // Signing in again does not bring back what the files hold.
    }
    EXPECT_EQ(std::tuple(data.GetPreferences().SetIdlePresenceValue, data.GetWeather(), data.GetRingTone("bob")),
              std::tuple("Away", "BIRK", "/bob.mp3"));
    EXPECT_EQ(Read("ann.config"), stored);
    EXPECT_THAT(Read("ann.weather"), HasSubstr("EGLL"));

    // Chosen before the sign-in, and written only then.
    UserDataConfig early(m_Folder.Path());
    early.SavePreferences({.SetIdlePresenceValue = "Lunch"});
    {
        const test::FullDisk full;
        EXPECT_FALSE(early.SetUser("ann"));
        EXPECT_FALSE(early.SetUser("ann"));
    }
    EXPECT_EQ(early.GetPreferences().SetIdlePresenceValue, "Lunch");
    EXPECT_EQ(Read("ann.config"), stored);
    // Once there is room, the next sign-in writes it.
    EXPECT_TRUE(early.SetUser("ann"));
    EXPECT_THAT(Read("ann.config"), HasSubstr("<SetIdlePresenceValue>Lunch<"));
}

}  // namespace
}  // namespace ilumerio
