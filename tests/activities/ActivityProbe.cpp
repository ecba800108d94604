// Runs one end of an activity, and prints each report as "CODE PROGRESS CHANNEL", followed by " full" once the
// activity has failed for want of room on the disk.
//   activity-probe send|receive TYPE LOCAL:PORT PEER:PORT KEY RELAY_HEADER_HEX PATH...
// With a relay header, PEER is the relay. Each input line is a number of milliseconds by which to advance the clock, or
// "stop", which stops the activity as the end of its session does and prints "stopped 1" when it had done all its
// work, else "stopped 0".

#include <iostream>
#include <thread>

#include "activities/P2PActivityManager.h"
#include "platform/system/Clock.h"
#include "tests/support/Waiting.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

struct Reports : ChannelEventSink, test::Inbox<std::pair<int, std::string>> {
    void OnChannelEvent(const std::string& channel, ChannelEventCode code) override {
        Push({static_cast<int>(code), channel});
    }
};

CallRecord RecordOf(const std::vector<std::string>& words) {
    CallRecord call{.CallId = "call", .Incoming = words[0] == "receive"};
    call.Collab = {.Type = static_cast<CollabType>(ToInt(words[1])),
                   .Path = words[6],
                   .AlbumFiles = {words.begin() + 6, words.end()}};
    call.A.LocalAddress = TextBefore(words[2], ":");
    call.A.LocalPort = ToInt(TextAfter(words[2], ":"));
    call.A.RemoteAddress = call.P2P.RelayLinkAddress = call.P2P.RelayServerAddress = TextBefore(words[3], ":");
    call.A.RemotePort = call.P2P.RelayLinkPort = call.P2P.RelayServerPort = ToInt(TextAfter(words[3], ":"));
    call.P2P.MediaKey = words[4];
    call.P2P.Relay = call.P2P.ViaRelayServer = !words[5].empty();
    std::ranges::copy(HexDecode(ToUpper(words[5])), call.P2P.ARoutingHdr.begin());
    return call;
}

}  // namespace

int main(int argc, char** argv) {
    Reports reports;
    const auto manager = P2PActivityManager::Create(reports);
    manager->StartActivity(RecordOf({argv + 1, argv + argc}));
    const std::jthread printer([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (const auto report = reports.Next(std::chrono::milliseconds(100))) {
                // In one piece, since a stop prints from another thread.
                std::cout << std::to_string(report->first) + ' ' + std::to_string(manager->GetProgress("call")) + ' ' +
                                 report->second + (manager->DiskFull("call") ? " full" : "") + '\n'
                          << std::flush;
            }
        }
    });
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "stop") {
            std::cout << "stopped " + std::to_string(manager->StopActivity("call")) + "\n" << std::flush;
        } else {
            Clock::Advance(std::chrono::milliseconds(ToInt(line)));
        }
    }
}
