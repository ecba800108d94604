/*
 * Describes the kinds of window in one constant table and finds the row that fits a window's name.
 * A key with a final dot stands for a family of names, so that one row serves many windows; the
 * other keys stand for a single window. Fields that a row leaves out take the defaults of
 * WindowKind. Both functions give out views of static data, so their results stay valid as long as
 * the program runs.
 */
#include "Client/windows/WindowKindTable.h"

#include <algorithm>

namespace ilumerio {
namespace {

using enum CloseGuard;
using enum PaneLayout;
using enum PositionRule;
using enum ResizeRule;
// Fields are given by position, so a row that needs a guard but no minimum of its own, such as
// VIDEOCONF, must spell out the default.
constexpr WindowSize kSmallest = WindowKind::kSmallest;

// clang-format off
constexpr WindowKind kKinds[] = {
    {"MAIN", "iLumerio", "Main", {450, 725}, HeightOnly, {450, 520}, Unguarded, Screen, 0, RightEdge},
    {"PREFS", "Preferences", "Pref", {600, 550}, Fixed},
    {"IM.", "Instant Messaging", "Chat", {620, 525}, Free, {550, 475}},
    {"OFFLINEMSGS", "Offline Messages", "OfflineMessages", {675, 700}, Free, {550, 550}},
    {"IMT.", "Instant Messaging", "ChatY", {550, 475}, Free, {550, 475}},
    {"WB.", "Whiteboarding", "Whiteboard", {700, 650}, Free, {350, 325}},
    {"APPS.", "Application Sharing", "AppSharing", {700, 650}, Free, {575, 325}, EndAppShare, ScreenAndShare, 85},
    {"FILETRANSFER", "File Transfer", "FileTransfer", {650, 650}, HeightOnly, {650, 325}, FileTransfer},
    {"CALL", "Call", "Call", {405, 600}, Free, {405, 600}, Call},
    {"BIM.", "Broadcast IM", "BroadcastIM", {650, 600}, Free},
    {"BSMS.", "Broadcast SMS", "BroadcastSMS", {600, 440}, Fixed},
    {"VIDEOCONF", "Video Conference", "VideoConf", {690, 640}, Fixed, kSmallest, Video},
    {"DSREQUEST", "Desktop Sharing", "DesktopSharingRequest", {575, 250}, Fixed},
    {"DSHARE.", "Desktop Sharing", "DesktopSharing", {700, 650}, Free, {575, 325}, DesktopShare, ScreenAndShare, 85},
    {"CIM.", "Group Chat", "GroupChat", {650, 575}, Free, {550, 475}},
    {"CALLLOGS", "Call Logs", "CallLogs", {700, 475}, Free, {450, 300}},
    {"VIDEOMSGS", "Video Messages", "VideoMessages", {500, 400}, Free, {400, 250}},
    {"VIEWVIDEO", "Video Profile", "ViewVideo", {400, 400}, Fixed},
    {"VOICEMSG", "Voice Messages", "VoiceMessages", {700, 450}, Free, {300, 250}, StopVoiceMessages},
    {"RSS", "RSS Reader", "RSSReader", {780, 650}, Free, {780, 500}},
    {"ASTREAM.", "Audio Streaming", "AudioStreaming", {630, 225}, Fixed},
    {"VSTREAM.", "Video Streaming", "VideoStreaming", {650, 500}, Fixed},
    {"MYALBUMS", "My Albums", "MyAlbums", {800, 640}, Free, {400, 320}, Unguarded, ScreenAndThumbnails, 255},
    {"ALBUM.", "Album Sharing", "AlbumSharing", {700, 600}, Free, {450, 325}},
    {"IPTV", "Internet TV", "IPTV", {750, 625}, Fixed, {750, 625}},
    {"IRADIO", "Internet Radio", "InternetRadio", {575, 640}, Fixed, {575, 640}},
    {"STOCKS", "Stocks", "Stocks", {730, 600}, Fixed, {730, 600}},
    {"SAVEVIDEORECORDING", "Save My Video Recording", "SaveVideoRecording", {600, 500}, Fixed, {600, 500}},
    {"ARCHIVEDVIDEOS", "My Archived Videos", "ArchivedVideos", {600, 500}, Free, {600, 500}},
    {"APPSHCONF", "App Share Conference", "AppShConf", {690, 640}, Fixed},
};
// clang-format on

}  // namespace

std::span<const WindowKind> WindowKindTable() {
    return kKinds;
}

// The first row that fits wins. "IM.bob" finds "IM.", while "IMT.bob" passes it by, as its third
// character is no dot. "CALLLOGS" does not fit "CALL", which has no dot and so must equal the
// whole name.
const WindowKind* FindWindowKind(std::string_view name) {
    const auto* kind = std::ranges::find_if(kKinds, [name](const WindowKind& row) {
        return row.key.ends_with('.') ? name.starts_with(row.key) : name == row.key;
    });
    return kind == std::end(kKinds) ? nullptr : kind;
}

}  // namespace ilumerio
