#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "Client/app/StartUpChecks.h"
#include "Client/app/TrayIcon.h"
#include "Client/windows/BaseFrame.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "tests/Client/ClientFixture.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

using Application = test::ClientFixture;

/// A verification screen that answers with one command, at once or from the event loop, or cannot be loaded.
class VerifyingFrontend : public Frontend {
public:
    enum class When { AtOnce, Later, Broken };

    VerifyingFrontend(std::string answer, When when) : m_Answer(std::move(answer)), m_When(when) {}

    std::unique_ptr<Screen> CreateScreen(const std::string&, std::string_view file, Screen::CommandSink send) override {
        EXPECT_EQ(file, "Verify");
        auto screen = std::make_unique<VerifyScreen>(m_When == When::Broken);
        if (m_When == When::AtOnce) send(m_Answer, "");
        if (m_When == When::Later) QTimer::singleShot(0, &screen->Widget(), [=, this] { send(m_Answer, ""); });
        return screen;
    }
    std::unique_ptr<AsyncFileDialog> CreateFileDialog(QWidget&, const FileDialogOptions&,
                                                      AsyncFileDialog::Done) override {
        return nullptr;
    }
    void ShowFatalError(const std::string&) override {}

private:
    class VerifyScreen : public Screen {
    public:
        explicit VerifyScreen(bool broken) : m_Broken(broken) {}
        QWidget& Widget() override { return m_Widget; }
        void Deliver(const std::string&) override {}
        std::string Failure() const override { return m_Broken ? "Verify.qml:1 module not installed" : ""; }

    private:
        const bool m_Broken;
        QWidget m_Widget;
    };

    const std::string m_Answer;
    const When m_When;
};

TEST_F(Application, OnlyHaltSystemOrABrokenScreenStopsTheStart) {
    using When = VerifyingFrontend::When;
    const struct {
        const char* answer;
        When when;
        const char* objection;
    } cases[] = {{"HALTSYSTEM", When::AtOnce, "Incompatible"},
                 {"HALTSYSTEM", When::Later, "Incompatible"},
                 {"haltsystem", When::Later, ""},
                 {"FLASHREADY", When::AtOnce, ""},
                 {"FLASHREADY", When::Broken, "module not installed"}};
    for (const auto& [answer, when, objection] : cases) {
        VerifyingFrontend frontend(answer, when);
        const std::string said = VerifyScreens(frontend);
        if (*objection) {
            EXPECT_THAT(said, HasSubstr(objection)) << answer;
        } else {
            EXPECT_THAT(said, IsEmpty()) << answer;
        }
    }
}

TEST(StartUp, TheWebServiceUrlMayBeReplacedOnlyBySomethingSafe) {
    const test::TempFolder install;
    const std::pair<const char*, const char*> cases[] = {
        {"https://other/ws/\r\nignored\n", "https://other/ws/"},
        {"  https://other/ws/  \n", "https://other/ws/"},
        {"http://plain/", "https://service/"},
        {"HTTP://plain/\r\n", "https://service/"},
        {"Http://plain/", "https://service/"},
        {"\r\n", "https://service/"},
        {"", "https://service/"},
    };
    for (const auto& [file, chosen] : cases) {
        ASSERT_TRUE(WriteFileAtomically(install.Path("xelvar_url.txt"), file));
        EXPECT_EQ(ChooseWebServiceUrl(install.Path(), "https://service/"), chosen) << file;
    }
    RemoveFile(install.Path("xelvar_url.txt"));
    EXPECT_EQ(ChooseWebServiceUrl(install.Path(), "https://service/"), "https://service/");
}

TEST_F(Application, AccountSettingsFromTheServiceAreKeptButNotWritten) {
    MasterConfig& config = app.Engine().GetMasterConfig();
    Command(UiCommand("AUTHPARAMS")
                .Add("Domain", "example.org")
                .Add("ProxyAddress", "10.0.0.1")
                .Add("ProxyPort", "5061")
                .Add("OutBoundAddress", "10.0.0.2")
                .Add("OutBoundPort", "5060")
                .Add("Voicemail", "*98")
                .AddFlag("TLS", true)
                .Add("ExpirationHeader", "120"));
    Take();
    MasterConfigSipSettings sip = config.GetSip();
    EXPECT_EQ(sip.Domain, "example.org");
    EXPECT_EQ(sip.ProxyAddress + ':' + sip.ProxyPort, "10.0.0.1:5061");
    EXPECT_EQ(sip.OutboundAddress + ':' + sip.OutboundPort, "10.0.0.2:5060");
    EXPECT_EQ(sip.Voicemail, "*98");
    EXPECT_EQ(sip.ConnectionType, "2");
    EXPECT_EQ(sip.Expiry, "120");
    ASSERT_TRUE(config.Save());
    EXPECT_THAT(ReadFile(GetUserFolder() + kApplicationName + ".cfg").value_or("example.org"),
                testing::Not(HasSubstr("example.org")));

    // Without "TLS" the transport is UDP; an empty expiry keeps the one before.
    Command(UiCommand("AUTHPARAMS").Add("Domain", "example.net").Add("TLS", "TRUE").Add("ExpirationHeader", ""));
    Take();
    sip = config.GetSip();
    EXPECT_EQ(sip.Domain, "example.net");
    EXPECT_EQ(sip.ConnectionType, "0");
    EXPECT_EQ(sip.Expiry, "120");
    EXPECT_EQ(sip.Voicemail, "");
}

QAction& ActionOf(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return *action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    std::abort();
}

TEST_F(Application, TheTrayMenuFollowsTheLoginState) {
    TrayIcon tray(windows, app);
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && !candidate->actions().isEmpty())
            menu = candidate;
    }
    ASSERT_NE(menu, nullptr);
    QAction& signOut = ActionOf(*menu, "Sign Out");
    QAction& exit = ActionOf(*menu, "Exit");

    // Closing "MAIN" only hides it; the tray brings it back.
    windows.HideWindow("MAIN");
    ActionOf(*menu, "Open Application").trigger();
    EXPECT_TRUE(windows.FindWindowByName("MAIN")->isVisible());

    windows.SetLoginState(LoginState::Busy);
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(signOut.isVisible());
    EXPECT_FALSE(exit.isEnabled());
    tray.Exit();
    EXPECT_THAT(Take(), IsEmpty());

    windows.SetLoginState(LoginState::SignedOut);
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(signOut.isVisible());
    EXPECT_TRUE(exit.isEnabled());
    exit.trigger();
    EXPECT_THAT(Take(), Contains("-MAIN"));

    // While signed in the main screen leads the way out, since it tells the service first. This one answers at once
    // with "EXIT2", which signs out and then ends.
    windows.OpenWindow("MAIN");
    Take();
    windows.SetLoginState(LoginState::SignedIn);
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(signOut.isVisible());
    EXPECT_TRUE(exit.isEnabled());
    signOut.trigger();
    EXPECT_THAT(Take(), Contains("MAIN TRAYSIGNOUT"));
    exit.trigger();
    ASSERT_TRUE(RunUntil([&] { return !windows.IsOpen("MAIN"); }));
    const Lines lines = TakeAll();
    EXPECT_THAT(lines, Contains("MAIN TRAYEXIT2"));
    EXPECT_THAT(lines, Contains("MAIN SIGNEDOUT").Times(0));
}

}  // namespace
}  // namespace ilumerio
