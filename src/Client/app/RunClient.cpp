#include "Client/app/RunClient.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Client/app/ClientApp.h"
#include "Client/app/SingleInstance.h"
#include "Client/app/StartUpChecks.h"
#include "Client/app/StopSignals.h"
#include "Client/app/TrayIcon.h"
#include "Client/screens/QmlFrontend.h"
#include "Client/web/WebAccess.h"
#include "Client/windows/BaseFrame.h"
#include "Client/windows/Look.h"
#include "platform/system/Folders.h"

namespace ilumerio {
namespace {

// After a stop signal: how long the main screen may take to start the sign-out, and by when all must be over.
constexpr std::chrono::seconds kScreenPatience(2);
constexpr std::chrono::seconds kExitPatience(8);

int Fail(const std::string& message, Frontend* frontend = nullptr) {
    std::cerr << kApplicationName << ": " << message << std::endl;
    if (frontend) frontend->ShowFatalError(message);
    return EXIT_FAILURE;
}

/// Qt aborts when it finds no display, after advice that is meant for developers.
void ExplainMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return void(std::cerr << message.toStdString() << '\n');
    std::_Exit(Fail("The display cannot be opened. Start iLumerio from a graphical desktop, or set DISPLAY."));
}

std::string MissingServiceAdvice() {
    return "No usable service.cfg was found, so there is no service to sign in to. Copy the one that your service "
           "wrote "
           "(\"ilumerio-service --data DIR\" writes DIR/service.cfg) into " +
           GetUserFolder() + " and start again.";
}

/// Runs a task on the event loop once a widget of a window has painted for the first time, so that work which the
/// window does not need waits until it is seen, rather than sharing the processor with its start.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> task) : m_Window(&window), m_Task(std::move(task)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_Window) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, m_Task);
        }
        return false;
    }

    const QPointer<QWidget> m_Window;
    const std::function<void()> m_Task;
};

void TakeHandOver(SingleInstance& instance, ClientApp& app) {
    const auto handOver = instance.Receive();
    if (!handOver) return;
    for (const std::string& request : handOver->requests)
        app.Queue(UiCommand("CMDLINE_COMMAND").Add("cmd", request));
    app.GetWindowManager().NotifyWindow(Attention::Raise, "MAIN");
}

int RunEventLoop(ClientApp& app, SingleInstance& instance, const WebAccess& web) {
    // The roots are first needed by the sign-in, which is seldom asked for before the window is seen.
    std::optional<AfterFirstPaint> readRoots;
    if (BaseFrame* main = app.GetWindowManager().FindWindowByName("MAIN"))
        readRoots.emplace(*main, [&web] { web.ReadRoots(); });
    TrayIcon tray(app.GetWindowManager(), app);
    QSocketNotifier handOvers(instance.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&handOvers, &QSocketNotifier::activated, [&] { TakeHandOver(instance, app); });

    const StopSignals stopSignals([&] {
        tray.Exit();
        QTimer::singleShot(kScreenPatience, &handOvers, [&app] { app.Queue(UiCommand("EXIT2")); });
        QTimer::singleShot(kExitPatience, &handOvers, [&app] { app.Queue(UiCommand("EXIT")); });
    });
    return QApplication::exec();
}

int RunFirstInstance(SingleInstance& instance, const Login& login, const ClientVariant& variant) {
    const std::optional<ServiceConfig> loaded = ServiceConfig::Load();
    const ServiceConfig service = loaded.value_or(ServiceConfig());
    const std::string url = ChooseWebServiceUrl(GetInstallFolder(), service.url);
    const WebAccess web(service.trustedCertificate);
    std::unique_ptr<Frontend> frontend = variant.start ? variant.start() : nullptr;
    if (!frontend) frontend = std::make_unique<QmlFrontend>(GetInstallFolder() + "UI/", web, url);

    if (!loaded) return Fail(MissingServiceAdvice(), frontend.get());
    if (const std::string objection = VerifyScreens(*frontend); !objection.empty())
        return Fail(objection, frontend.get());

    ClientApp app(service, url, *frontend, web);
    if (const std::string failure = app.OpenMainWindow(login); !failure.empty()) {
        app.GetWindowManager().HideWindow("MAIN");
        return Fail("The main screen cannot be loaded. Install iLumerio again.\n\n" + failure, frontend.get());
    }
    return RunEventLoop(app, instance, web);
}

}  // namespace

int RunClient(const std::vector<std::string>& arguments, const ClientVariant& variant) {
    const auto commandLine = ClientCommandLineInfo::Parse({arguments.begin() + 1, arguments.end()});
    if (commandLine.help) {
        std::cout << ClientCommandLineInfo::kUsage;
        return EXIT_SUCCESS;
    }

    SingleInstance instance(GetUserFolder());
    if (instance.GetRole() == SingleInstance::Role::Failed) return Fail("Cannot write in " + GetUserFolder());
    if (instance.GetRole() == SingleInstance::Role::Second) {
        return instance.Send(HandOver::Of(commandLine)) ? EXIT_SUCCESS : Fail("It runs already, but does not answer.");
    }

    std::signal(SIGPIPE, SIG_IGN);

    // Qt gets no arguments: some of its own load code, and ours may come from a link.
    std::string program = arguments.front();
    char* programOnly[] = {program.data(), nullptr};
    int count = 1;
    qInstallMessageHandler(ExplainMissingDisplay);
    const QApplication application(count, programOnly);
    qInstallMessageHandler(nullptr);
    std::setlocale(LC_NUMERIC, "C");  // Qt has just adopted the user's, whose decimal comma no peer would understand.

    QApplication::setApplicationName(kApplicationName);
    QApplication::setDesktopFileName("ilumerio");
    QApplication::setQuitOnLastWindowClosed(false);
    look::Apply();
    return RunFirstInstance(instance, {commandLine.user, commandLine.password}, variant);
}

void EndProcess(int status) {
    if (!WebAccess::LookingUp()) std::exit(status);
    std::fflush(nullptr);  // The standard streams write through C's.
    std::_Exit(status);
}

}  // namespace ilumerio
