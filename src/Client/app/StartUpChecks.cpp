/*
 * Asks a hidden screen for its verdict, and picks the web service address from a file or the
 * configuration.
 */
#include "Client/app/StartUpChecks.h"

#include <QEventLoop>
#include <QTimer>

#include "Client/windows/Frontend.h"
#include "platform/system/Files.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kVerifyTimeout(5);

}  // namespace

std::string VerifyScreens(Frontend& frontend) {
    QEventLoop loop;
    std::optional<std::string> answer;
    const auto screen = frontend.CreateScreen("VERIFY", "Verify", [&](const std::string& name, const std::string&) {
        if (!answer) answer = name;
        loop.quit();
    });
    if (const std::string failure = screen->Failure(); !failure.empty()) {
        return "The screens cannot be loaded. Install iLumerio and the packages it needs again.\n\n" + failure;
    }
    // The screen may already have answered while it was created. Quitting a loop that does not run
    // yet has no effect, so waiting then could last the full timeout.
    if (!answer) {
        QTimer::singleShot(kVerifyTimeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A missing answer compares unequal to the text, so silence passes.
    return answer == "HALTSYSTEM" ? "Application Detected Incompatible Qt Quick Runtime and Will Terminate" : "";
}

std::string ChooseWebServiceUrl(const std::string& installFolder, const std::string& configured) {
    const std::string file = ReadFile(installFolder + "xelvar_url.txt").value_or("");
    const std::string line(Trimmed(SplitAtFirst(file, "\n").first));
    // A missing file was read as empty text, so it gives `configured` too.
    return line.empty() || StartsWith(line, "http://", true) ? configured : line;
}

}  // namespace ilumerio
