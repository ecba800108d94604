// The client for tests: it has a generated camera, takes lines on standard input, and with --script has no screens.

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <csignal>

#include "Client/app/RunClient.h"
#include "platform/graph/GeneratedCamera.h"
#include "platform/system/Clock.h"
#include "tests/driver/InputLines.h"
#include "tests/driver/OpeningWatch.h"
#include "tests/driver/ScreenContents.h"
#include "tests/driver/ScriptedFrontend.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

/// Removes the option, and gives what follows its name.
std::optional<std::string> TakeOption(std::vector<std::string>& arguments, std::string_view name) {
    // Matches by prefix and takes the first hit. "--camera-colour=ff" gives "ff", while a bare
    // flag gives an empty string, so callers must test for a value and not for text.
    const auto option = std::ranges::find_if(arguments, [name](const auto& word) { return word.starts_with(name); });
    if (option == arguments.end()) return std::nullopt;
    // Copied before the erase, which invalidates `option`.
    std::string value = option->substr(name.size());
    arguments.erase(option);
    return value;
}

void OnLine(const InputLines::Fields& line, ScriptedFrontend* script, std::unique_ptr<OpeningWatch>& watch) {
    if (line.size() == 2 && line[0] == "CLOCK") {
        Clock::Advance(std::chrono::milliseconds(ToInt64(line[1])));
        PrintLine(line);
    } else if (line.size() == 2 && line[0] == "LATE") {
        PrintLate(line);
    } else if (line.size() == 3 && line[0] == "WATCH") {
        const std::chrono::steady_clock::time_point start{std::chrono::nanoseconds(ToInt64(line[2]))};
        // A second WATCH replaces the first, which then never reports. The line is echoed only
        // after the new watch is in place.
        watch = std::make_unique<OpeningWatch>(line[1], start);
        PrintLine(line);
    } else if (line.front() == "LOOK") {
        PrintLine({"SCREENS", DescribeScreens()});
    } else if (!script || !script->Take(line)) {
        // Without a script every line that is not handled above is refused. With one, Take
        // decides.
        PrintLine({"REFUSED", line.front()});
    }
}

/// Qt's offscreen platform complains of the tray, and of every window that is raised or has a size limit.
void DropOffscreenWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support") || message.contains("systemTrayWindowChanged")) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    const bool scripted = TakeOption(arguments, "--script").has_value();
    // Qt reads this variable when the application object is made, so it must be set before
    // RunClient. A display that is present is used even with a script.
    if (scripted && qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");

    graph::GeneratedCamera camera;
    // The driver's own options are taken out of the list, so that RunClient gets only the rest.
    // The colour is removed even if no camera is installed.
    if (const auto colour = TakeOption(arguments, "--camera-colour=")) camera.colour = ParseHex(*colour);
    if (!TakeOption(arguments, "--no-camera")) graph::InstallGeneratedCamera(camera);

    // Both live in main because `start` and the quit handler hold references to them, and both are
    // filled only once `start` runs.
    std::optional<InputLines> input;
    std::unique_ptr<OpeningWatch> watch;
    const auto start = [&] {
        qInstallMessageHandler(DropOffscreenWarnings);
        auto script = scripted ? std::make_unique<ScriptedFrontend>(PrintLine) : nullptr;
        // The handler keeps a plain pointer, since ownership of the script goes to the caller of
        // `start`. The input must therefore stop before the script is destroyed.
        input.emplace([script = script.get(), &watch](const auto& line) { OnLine(line, script, watch); },
                      [scripted] {
                          // The end of standard input ends a scripted client. Without a script the
                          // client runs on.
                          if (scripted) std::raise(SIGTERM);
                      });
        // The notifier and the event filter are taken down while the application object still
        // exists, as the watch's destructor uses it.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&] {
            input.reset();
            watch.reset();
        });
        return script;
    };
    EndProcess(RunClient(arguments, {start}));
}
