/*
 * Shows how transfers, streams, recordings and playback are getting on. Byte counts are turned
 * into percentages and readable sizes by two helpers, and each event goes to the window of its
 * kind, with the call id in the window's name for streams and albums.
 */
#include <algorithm>

#include "Client/events/Renderings.h"
#include "Client/protocol/FilePaths.h"
#include "xEngine/playback/PlayerChannels.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

constexpr uint32_t kKilobyte = 1024;
constexpr uint32_t kMegabyte = 1024 * kKilobyte;

// Each limit belongs to the larger unit: 1023 gives "1023 bytes", 1024 gives "1.00 KB" and 1048576
// gives "1.00 MB". Rounding can show "1024.00 KB" just below a megabyte.
std::string SizeText(uint32_t bytes) {
    if (bytes < kKilobyte) return FormatString("%u bytes", bytes);
    if (bytes < kMegabyte) return FormatString("%.2f KB", static_cast<double>(bytes) / kKilobyte);
    return FormatString("%.2f MB", static_cast<double>(bytes) / kMegabyte);
}

// The first test also covers a total of 0, which would otherwise be divided by. The product is
// taken in 64 bits, as `done` times 100 outgrows 32 bits from about 43 million bytes. Division
// rounds down, so 999 of 1000 is 99, and 100 appears only at the end.
int64_t Percent(uint32_t done, uint32_t total) {
    return done >= total ? 100 : int64_t{done} * 100 / total;
}

}  // namespace

void Render(const RenderContext& ui, const FileTransferProgressMessage& event) {
    const auto total = static_cast<uint32_t>(event.FileSize);
    // Capped so that the text cannot claim more than the whole: a progress of 1200 for a file of
    // 1000 shows as 1000 of 1000.
    const auto done = std::min(static_cast<uint32_t>(event.Progress), total);
    ui.Send("FILETRANSFER", UiEvent("FILETRANSFERPROGRESS")
                                .Add("callid", event.CallId)
                                .Open("progress")
                                .Add("percentage", std::to_string(Percent(done, total)) + ".00")
                                .Add("text", SizeText(done) + " of " + SizeText(total))
                                .Add("done", done)
                                .Add("total", total));
}

void Render(const RenderContext& ui, const StreamingProgressMessage& event) {
    // Every kind other than AudioStream is treated as video, for the window as well as for the
    // event's name.
    const bool audio = event.Kind == CollabType::AudioStream;
    ui.Send((audio ? "ASTREAM." : "VSTREAM.") + event.CallId,
            UiEvent(audio ? "AUDIOSTREAMINGSTATUS" : "VIDEOSTREAMINGSTATUS")
                .Add("callid", event.CallId)
                .Add("sipid", event.RemoteSipId)
                .Add("status", "streaming")
                .Add("percent", Percent(event.Progress, event.FileSize)));
}

void Render(const RenderContext& ui, const AlbumShareStatusMessage& event) {
    ui.Send("ALBUM." + event.CallId, UiEvent("ALBUMSHARESTATUS").Open("file").Add("src", FileUrl(event.Path)));
}

void Render(const RenderContext& ui, const VideoProfileMessage& event) {
    // Messages about other channels leave the window alone.
    if (event.Name == kVideoProfileChannel) ui.windows.CloseWindow("VIEWVIDEO");
}

void Render(const RenderContext& ui, const PlaybackFailedMessage& event) {
    // Any channel but the video profile's is reported to "IPTV".
    ui.Send(event.Name == kVideoProfileChannel ? "VIEWVIDEO" : "IPTV", UiEvent("PLAYBACKFAILED"));
}

void Render(const RenderContext& ui, const RadioStateMessage& event) {
    // The state is the index, so the texts must keep the enum's order, counted from 0. A state
    // without a text here would read past the end of the array.
    static constexpr const char* kStates[] = {"connecting",  "buffering", "playing",
                                              "unreachable", "nospeaker", "ended"};
    ui.Send("IRADIO", UiEvent("RADIOSTATE").Add("state", kStates[static_cast<size_t>(event.State)]));
}

void Render(const RenderContext& ui, const CallLogEvent& event) {
    // Both windows show the log and get the same entry, put in by Raw.
    for (const char* window : {"MAIN", "CALLLOGS"})
        ui.Send(window, UiEvent("CALLLOGS").Raw(event.Entry));
}

void Render(const RenderContext& ui, const VideoRecordingMessage& event) {
    // "failed" is added only after a failed export, so a first offer goes without it.
    UiEvent offer("LOADVRECPARAMS");
    offer.Add("callid", event.CallId)
        .Add("mysipid", event.MySipId)
        .Add("buddysipid", event.BuddySipId)
        .Add("display", ui.NameOf(event.BuddySipId));
    // The window may have been closed meanwhile, and opens again knowing nothing of the attempt.
    if (event.ExportFailed) offer.AddFlag("failed", true);
    ui.OpenAndSend("SAVEVIDEORECORDING", offer);
}

void Render(const RenderContext& ui, const RecordingAddedMessage& event) {
    // The recording's name travels as "callid", the key under which LOADVRECPARAMS names the call.
    ui.Send("SAVEVIDEORECORDING", UiEvent("ADDVIDEORECORDING").Add("callid", event.Name).Add("time", event.Time));
}

}  // namespace ilumerio
