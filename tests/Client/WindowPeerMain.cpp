// The windows and the downloader without an engine, worked by lines: window-peer SCREENS-FOLDER [URL [CERTIFICATE]].
// It prints "COMMAND", the name and the XML of every command that a screen or a window sends.

#include <QApplication>
#include <map>

#include "Client/screens/QmlFrontend.h"
#include "Client/web/UpgradeDownloader.h"
#include "Client/web/WebAccess.h"
#include "Client/windows/Look.h"
#include "Client/windows/WindowListener.h"
#include "Client/windows/WindowManager.h"
#include "platform/desktop/ApplicationList.h"
#include "platform/system/Files.h"
#include "tests/driver/InputLines.h"
#include "tests/driver/ScreenContents.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

using Fields = InputLines::Fields;

class Peer : WindowListener, UpgradeListener {
public:
    Peer(const std::string& folder, const std::string& url, const std::string& certificate)
        : m_Web(certificate),
          m_Frontend(folder + '/', m_Web, url),
          m_Windows({m_Inbox, m_Frontend, *this, m_Web, url}) {}

    void Take(Fields line) {
        line.resize(4);
        const std::string& word = line[0];
        if (word == "LATE") return PrintLate(line);
        if (word == "KINDS") PrintKinds();
        if (word == "OPEN") m_Windows.OpenWindow(line[1]);
        if (word == "PRESENT") m_Windows.OpenWindow(line[1], Opening::ForPeer);
        if (word == "CLOSE") m_Windows.CloseWindow(line[1]);
        if (word == "SEND") m_Windows.SendToWindow(line[1], line[2]);
        if (word == "MENU") m_Windows.ShowContextMenu(ToInt(line[1]), ToInt(line[2]), line[3]);
        if (word == "TOAST") m_Windows.ShowToast(line[1]);
        if (word == "NOTICE")
            m_Windows.ShowToastText(line[1], line[2] == "silent" ? ToastTone::Silent : ToastTone::Notice);
        if (word == "FILE") m_Windows.StartFileDialog("PICK", line[3], line[1], {FileDialogKind(ToInt(line[2]))});
        if (word == "ENDFILE") m_Windows.CancelFileDialog(line[1]);
        if (word == "APPS") PrintApplications();
        if (word == "LOOK") Print({"SCREENS", DescribeScreens()});
        if (word == "CANCEL") m_Download->Cancel(true);
        if (word == "DOWNLOAD") {
            UpgradeListener& listener = *this;
            m_Download = std::make_unique<UpgradeDownloader>(m_Web, UpgradeSource{line[1], line[2], line[3]}, listener);
            m_Download->Start();
        }
        Print({"DONE", word});
    }

private:
    void Print(Fields line) { m_Inbox.Post(std::bind_front(PrintLine, std::move(line))); }

    void PrintKinds() {
        for (const WindowKind& kind : WindowKindTable()) {
            Print({"KIND", std::string(kind.key), std::string(kind.title), std::string(kind.screen),
                   std::to_string(kind.size.width), std::to_string(kind.size.height)});
        }
    }

    void PrintApplications() {
        ApplicationList list;
        list.Refresh();
        for (const auto& [window, entry] : list.Windows())
            Print({"APP", std::to_string(window), entry.program, entry.title});
    }

    void PostCommand(const std::string& name, const std::string& xml) override { Print({"COMMAND", name, xml}); }
    void OnScreenFailed(const std::string& window, const std::string& why) override { Print({"BROKEN", window, why}); }
    void OnMainWindowClosed() override {}
    bool IsSessionActive(CloseGuard guard) override { return guard == CloseGuard::Call; }
    void StopAllVoiceMessages() override { Print({"VOICEMESSAGESSTOPPED"}); }
    void PlayOnlineTone() override { Print({"TONE"}); }
    std::optional<IdlePresence> GetIdlePresence() override { return std::nullopt; }
    void ChangePresence(const std::string&) override {}

    void OnUpgradeFailed() override { Print({"FAILED"}); }
    void OnUpgradeProgress(double percent) override { Print({"PROGRESS", std::to_string(static_cast<int>(percent))}); }
    void OnUpgradeComplete(const std::string& path) override { Print({"COMPLETE", path}); }

    UiInbox m_Inbox;
    const WebAccess m_Web;
    QmlFrontend m_Frontend;
    WindowManager m_Windows;
    std::unique_ptr<UpgradeDownloader> m_Download;
};

}  // namespace

int main(int argc, char** argv) {
    Fields arguments(argv, argv + argc);
    arguments.resize(4);
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    look::Apply();
    Peer peer(arguments[1], arguments[2], ReadFile(arguments[3]).value_or(""));
    const InputLines input(std::bind_front(&Peer::Take, &peer), [] { QApplication::exit(); });
    return QApplication::exec();
}
