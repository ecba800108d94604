// An engine for a test host: commands come as lines on standard input, and the events for the UI leave as lines.
// "RESTART" replaces the engine, as the client does after signing out.

#include <cstdio>
#include <iostream>

#include "platform/system/Folders.h"
#include "tests/xEngine/peer/EventLines.h"
#include "tests/xEngine/peer/PeerCommands.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"

using namespace ilumerio;

namespace {

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class PrintingSink final : public UiSink {
    void PostEngineEvent(std::unique_ptr<EngineEvent> event) override { Print(test::LineOf(*event)); }
};

}  // namespace

int main() {
    const ServiceConfig service = ServiceConfig::Load().value();
    if (std::getenv("ILUMERIO_LOG")) OpenLog(kApplicationName, service.relayKey);

    PrintingSink sink;
    while (std::cin) {
        xEngine engine(GetInstallFolder(), service);
        engine.Init(&sink);
        Print("ready");
        for (std::string line; std::getline(std::cin, line) && line != "RESTART";)
            test::RunCommand(engine, line);
    }
    CloseLog();
}
