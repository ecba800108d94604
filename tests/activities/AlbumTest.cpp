#include <gmock/gmock.h>

#include <filesystem>

#include "activities/album/AlbumReceiver.h"
#include "activities/album/AlbumSender.h"
#include "platform/system/Files.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using enum AlbumMessageType;

struct Viewer : AlbumListener, ChannelEventSink, test::Inbox<std::string> {
    using Text = const std::string&;
    void OnChannelEvent(Text, ChannelEventCode code) override {
        if (code == ChannelEventCode::ReceiveFailed) Push("failed");
    }
    void OnFileReceived(Text, Text, Text path) override { Push("received " + ReadFile(path).value_or("")); }
    void OnListReceived(Text, const std::vector<AlbumFile>& files) override {
        Push("list of " + std::to_string(files.size()));
    }
    void OnFolderChanged(Text, Text) override { Push("changed"); }
    void OnSendDone(Text, Text) override { Push("uploaded"); }
    void OnError(Text, Text) override { Push("error"); }
    void OnRefused(Text) override { Push("refused"); }

    /// A session of the call on loopback from `port` to `peerPort`, whose channel events come here.
    ActivitySession Session(int port, int peerPort) {
        return ActivitySession{"call", *this, {"127.0.0.1", port, "127.0.0.1", peerPort}};
    }
};

TEST(Album, AViewerReachesOnlyWhatIsBelowTheRootFolder) {
    const test::TempFolder folder;
    CreateFolder(folder.Path("root/inner"));
    WriteFileAtomically(folder.Path("root/inner/picture"), "pixels");
    WriteFileAtomically(folder.Path("secret"), "secret");

    Viewer viewer;
    AlbumListener quiet;
    AlbumSender sender(viewer.Session(5000, 5002),
                       {.rootFolder = folder.Path("root"), .mode = AlbumShareMode::WithUploads}, quiet);
    AlbumReceiver receiver(viewer.Session(5002, 5000), folder.Path("viewer"), viewer);
    sender.Start();
    receiver.Start();

    const std::pair<AlbumRequest, std::string> steps[] = {
        {{GetPicture, folder.Path("secret")}, "error"},
        {{ChangeFolder, "//inner/../.."}, "error"},
        {{ChangeFolder, "//inner"}, "changed"},
        {{GetList}, "list of 1"},
        {{GetPicture, folder.Path("root/inner/picture")}, "received pixels"},
        {{GetThumbnail, folder.Path("root/inner/picture")}, "error"},
        {{Upload, folder.Path("secret")}, "uploaded"},
        {{Upload, folder.Path("secret")}, "refused"},
    };
    for (const auto& [request, outcome] : steps) {
        receiver.Request(request);
        ASSERT_EQ(viewer.Next(), outcome) << request.text;
    }
    EXPECT_EQ(ReadFile(folder.Path("root/secret")), "secret");
}

TEST(Album, APictureThatFindsNoRoomEndsTheSessionAndLeavesNoPartOfItself) {
    const test::TempFolder folder;
    WriteFileAtomically(folder.Path("first.png"), "first");
    WriteFileAtomically(folder.Path("second.png"), std::string(20000, 'x'));

    Viewer viewer;
    AlbumListener quiet;
    AlbumSender sender(viewer.Session(5010, 5012), {.files = {folder.Path("first.png"), folder.Path("second.png")}},
                       quiet);
    AlbumReceiver receiver(viewer.Session(5012, 5010), folder.Path("viewer"), viewer);
    sender.Start();
    receiver.Start();
    receiver.Request({GetPicture, folder.Path("first.png")});
    ASSERT_EQ(viewer.Next(), "received first");
    EXPECT_FALSE(receiver.DiskFull());
    {
        const test::FullDisk full;
        receiver.Request({GetPicture, folder.Path("second.png")});
        ASSERT_EQ(viewer.Next(), "failed");
    }
    EXPECT_TRUE(receiver.DiskFull());
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("viewer"))) {
        if (entry.is_regular_file()) kept.push_back(ReadFile(entry.path()).value_or(""));
    }
    EXPECT_THAT(kept, testing::ElementsAre("first"));
}

}  // namespace
}  // namespace ilumerio
