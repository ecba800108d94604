// An engine for a test host: commands come as lines on standard input, and the events for the UI leave as lines.
// "RESTART" replaces the engine, as the client does after signing out.
//
// With --camera-colour=RRGGBB it has a generated camera. Its windows are a test screen: "LOOK window=N" answers
// "look N PICTURES RRGGBB" for the video in that window, and "VIEW path=FILE" writes the shared desktop that it views
// to the file, as rows of 0xFFRRGGBB, and answers "view WIDTH HEIGHT" (0 0 before the first picture).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "model/ViewerSurface.h"
#include "platform/graph/GeneratedCamera.h"
#include "platform/system/Folders.h"
#include "tests/support/Screen.h"
#include "tests/xEngine/peer/EventLines.h"
#include "tests/xEngine/peer/PeerCommands.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

/// Lines that this thread prints while it runs a command, else none.
thread_local std::string* t_heldLines = nullptr;

void Write(const std::string& lines) {
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}

void Print(const std::string& line) {
    if (t_heldLines) {
        *t_heldLines += line + "\n";
    } else {
        Write(line + "\n");
    }
}

/// While it lives, what this thread prints waits, and it all leaves at once at the end: the client's window takes the
/// events that its own command posts once the command returns, and a buddy check posts a thousand presences. Written
/// and flushed one at a time, each woke the reader, a process of its own, which on a busy machine took this thread's
/// processor, and the thread waited for another turn behind the machine's other work, a thousand times a check.
class HeldLines {
public:
    HeldLines() { t_heldLines = &m_Lines; }
    ~HeldLines() {
        t_heldLines = nullptr;
        if (!m_Lines.empty()) Write(m_Lines);
    }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

private:
    std::string m_Lines;
};

class PrintingSink final : public UiSink {
    void PostEngineEvent(std::unique_ptr<EngineEvent> event) override { Print(test::LineOf(*event)); }
};

/// Takes the newest desktop viewer's pictures as they come, as a share window would.
class ShareWindow {
public:
    ShareWindow() {
        ViewerSurface::provider = [this](WindowHandle, std::shared_ptr<ViewerControl> viewer) {
            const std::lock_guard lock(m_Mutex);
            m_Viewer = viewer;
            return std::make_unique<Surface>(viewer);
        };
    }
    ~ShareWindow() { ViewerSurface::provider = nullptr; }

    void Save(const std::string& path) {
        std::shared_ptr<ViewerControl> viewer;
        {
            const std::lock_guard lock(m_Mutex);
            viewer = m_Viewer.lock();
        }
        std::ofstream file(path, std::ios::binary);
        ViewerPicture shown;
        if (viewer) {
            viewer->WithPicture([&](const ViewerPicture& picture) {
                shown = picture;
                file.write(reinterpret_cast<const char*>(picture.pixels), 4L * picture.width * picture.height);
            });
        }
        Print("view\t" + std::to_string(shown.width) + "\t" + std::to_string(shown.height));
    }

private:
    struct Surface final : ViewerSurface {
        explicit Surface(std::weak_ptr<ViewerControl> control) : viewer(std::move(control)) {}

        void Resized(int, int) override {}
        void Invalidate(int, int, int, int) override {}
        void UpdateComplete() override {
            if (const auto shown = viewer.lock()) shown->OnUpdateShown();
        }
        void SetClipboard(const std::string&) override {}
        void Bell() override {}

        const std::weak_ptr<ViewerControl> viewer;  ///< The viewer owns the surface.
    };

    std::mutex m_Mutex;
    std::weak_ptr<ViewerControl> m_Viewer;
};

/// The commands about the windows, which the engine does not see. False for any other.
bool RunWindowCommand(const test::Screen& screen, ShareWindow& share, const std::string& line) {
    const auto [command, field] = SplitAtFirst(line, "\t");
    const std::string value = TextAfter(field, "=");
    if (command == "LOOK") {
        const auto tiles = screen.Tiles(ToInt(value));
        const auto shown = tiles.empty() || !tiles.back().picture ? std::nullopt : std::optional(tiles.back());
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06X", shown ? shown->Colour() : 0);
        Print("look\t" + value + "\t" + std::to_string(shown ? shown->pictures : 0) + "\t" + colour);
    } else if (command == "VIEW") {
        share.Save(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ServiceConfig service = ServiceConfig::Load().value();
    if (std::getenv("ILUMERIO_LOG")) OpenLog(kApplicationName, service.relayKey);
    std::string installFolder = GetInstallFolder();
    for (const std::string argument : std::span(argv + 1, argc - 1)) {
        if (StartsWith(argument, "--camera-colour="))
            graph::InstallGeneratedCamera({.colour = ParseHex(TextAfter(argument, "="))});
        // The tones, and what else the program installs beside itself, from another folder.
        if (StartsWith(argument, "--install-folder=")) installFolder = TextAfter(argument, "=");
    }

    // Commands are read by the line rather than a character at a time, as a contact list of a thousand lines would be;
    // only the standard streams' C side is written to.
    std::ios::sync_with_stdio(false);
    const test::Screen screen;
    ShareWindow share;
    PrintingSink sink;
    while (std::cin) {
        xEngine engine(installFolder, service);
        engine.Init(&sink);
        Print("ready");
        for (std::string line; std::getline(std::cin, line) && line != "RESTART";) {
            const HeldLines held;
            if (!RunWindowCommand(screen, share, line)) test::RunCommand(engine, line);
        }
    }
    CloseLog();
}
