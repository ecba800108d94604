// Drives the players of films, the export and the webcam recorder by lines. It prints their reports as "CODE CHANNEL",
// and each picture shown as "picture RRGGBB DIGEST MILLISECONDS": the colour in its middle, a digest of all its pixels
// and the time of the monotonic clock.
//   play URL | open FILE | stop | receive LOCAL:PORT PEER:PORT | export OUTPUT_FOLDER | record FILE MILLISECONDS
//   [MICROPHONE]

#include <chrono>
#include <iostream>
#include <syncstream>

#include "activities/P2PActivityManager.h"
#include "media/RecordingExport.h"
#include "media/VideoPlayerManager.h"
#include "media/recording/WebcamRecorder.h"
#include "platform/graph/GeneratedCamera.h"
#include "tests/support/Screen.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/sync/Waits.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

constexpr WindowPlacement kPlacement{1, {0, 0, 48, 64}};

void Print(const std::string& line) {
    std::osyncstream(std::cout) << line << std::endl;
}

struct Printer : ChannelEventSink {
    void OnChannelEvent(const std::string& channel, ChannelEventCode code) override {
        Print(FormatString("%d %s", code, channel));
    }
};

CallRecord IncomingStream(const std::string& local, const std::string& peer) {
    return {
        .CallId = "call",
        .A = {TextBefore(local, ":"), ToInt(TextAfter(local, ":")), TextBefore(peer, ":"), ToInt(TextAfter(peer, ":"))},
        .Incoming = true,
        .Collab = {.Type = CollabType::VideoStream, .WindowId = kPlacement.parent, .View = kPlacement.area}};
}

bool Record(const std::string& path, int milliseconds, const std::string& microphone) {
    const auto recorder = WebcamRecorder::Create();
    if (WebcamRecorder::Create() || !recorder->Start({{1, 0, 0, 48, 64}, path, microphone}) || !recorder->Run())
        return false;
    SleepMs(milliseconds);
    return recorder->Stop();
}

}  // namespace

int main() {
    graph::InstallGeneratedCamera();
    const test::Screen screen([](const test::Screen::Tile& tile) {
        const std::vector<uint32_t>& pixels = tile.picture->pixels;
        const std::string_view bytes(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(uint32_t));
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        Print(FormatString("picture %06X %s %d", tile.Colour(), Md5Hex8(bytes),
                           std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    });
    Printer printer;
    const auto players = VideoPlayerManager::Create(printer);
    const auto activities = P2PActivityManager::Create(printer);
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        auto word = Split(line, ' ');
        word.resize(4);
        if (word[0] == "play") players->Play({"IPTV", word[1], kPlacement});
        if (word[0] == "open") players->Play({"IPTV", word[1], kPlacement, VideoSourceKind::FileOrUrl});
        if (word[0] == "stop") players->Stop("IPTV");
        if (word[0] == "receive") activities->StartActivity(IncomingStream(word[1], word[2]));
        if (word[0] == "record") Print(FormatString("recorded %d", Record(word[1], ToInt(word[2]), word[3])));
        if (word[0] == "export") {
            SaveRecordingProfile("call.prx");
            Print(FormatString("exported %d", ExportCallRecording({"", word[1] + "call", "call", "call", "call"})));
        }
    }
}
