#include <gmock/gmock.h>

#include "platform/graph/GeneratedCamera.h"
#include "platform/system/Files.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/xVideo/Fixtures.h"
#include "xUtil/text/Coding.h"
#include "xVideo/Video.h"
#include "xVideo/VideoApi.h"
#include "xVideo/recording/XcvReader.h"

namespace ilumerio::test {
namespace {

using graph::CameraFault;
using graph::Subtype;

constexpr uint32_t kRed = 0xC02020;
constexpr uint32_t kGreen = 0x20C020;
constexpr graph::Rect kOwn{46, 483, 126, 543};
constexpr graph::Rect kPeer{46, 353, 348, 543};

/// One end of a call. Its number is its window, and gives its port.
struct Side {
    Side(int own, int peer) {
        media = {.LocalAddress = "127.0.0.1",
                 .LocalPort = 6000 + own,
                 .RemoteAddress = "127.0.0.1",
                 .RemotePort = 6000 + peer,
                 .CodecName = "H263-1998",
                 .PayloadType = 96 + own,
                 .PeerPayloadType = 96 + peer,
                 .Resolution = 1,
                 .FrameRate = 30};
        window = static_cast<WindowHandle>(own);
        media.Layout.Local = {window, kOwn.top, kOwn.left, kOwn.bottom, kOwn.right};
        media.Layout.Remote = {window, kPeer.top, kPeer.left, kPeer.bottom, kPeer.right};
    }

    /// Whether it sends.
    bool Connect() {
        VideoFormats formats;
        video.Params("H263 H263-1998 H264 MP4V-ES H261", formats);
        bool canPause = false;
        EXPECT_TRUE(video.CutCallPath(media, relay, canPause));
        return canPause;
    }

    bool ConnectShowing(uint32_t colour, Subtype subtype = Subtype::Yuy2) {
        graph::InstallGeneratedCamera({.colour = colour, .subtype = subtype});
        return Connect();
    }

    WindowHandle window;
    CallMedia media;
    CallRelayInfo relay;
    Inbox<CameraFault> faults;
    Video video{"", {}, [this](CameraFault fault) { faults.Push(fault); }};
};

class VideoCallTest : public testing::Test {
protected:
    bool Sees(const Side& side, const graph::Rect& pane, uint32_t colour) {
        return Eventually([&] { return m_Screen.Shows(side.window, pane, colour); });
    }

    bool GetsPictures(const Side& side, int count) {
        const int wanted = m_Screen.Pictures(side.window, kPeer) + count;
        return Eventually([&] { return m_Screen.Pictures(side.window, kPeer) >= wanted; });
    }

    Screen m_Screen;
    Side m_Ann{1, 2};
    Side m_Bob{2, 1};
};

struct CallCase {
    const char* codec;
    VideoSize size;
    Subtype camera;
    const char* mediaKey;
    const char* suite;
};

class EveryCodec : public VideoCallTest, public testing::WithParamInterface<CallCase> {};

TEST_P(EveryCodec, ShowsThePeerWithTheOwnPictureOnTop) {
    const auto& [codec, size, camera, mediaKey, suite] = GetParam();
    for (Side* side : {&m_Ann, &m_Bob}) {
        side->media.CodecName = codec;
        side->media.Resolution = static_cast<int>(size);
        side->relay.MediaKey = mediaKey;
    }
    m_Ann.media.TxCrypto =
        m_Bob.media.RxCrypto = {*suite != 0, suite, Base64Encode(std::string(30, 'a')) + "|2^31|1:1"};
    m_Bob.media.TxCrypto = m_Ann.media.RxCrypto = {*suite != 0, suite, Base64Encode(std::string(30, 'b'))};
    ASSERT_TRUE(m_Ann.ConnectShowing(kRed, camera));
    ASSERT_TRUE(m_Bob.ConnectShowing(kGreen, camera));

    EXPECT_TRUE(Sees(m_Ann, kPeer, kGreen));
    EXPECT_TRUE(Sees(m_Bob, kPeer, kRed));
    ASSERT_TRUE(Sees(m_Ann, kOwn, kRed));
    const Screen::Tile top = m_Screen.Tiles(m_Ann.window).back();
    EXPECT_EQ(top.rect, kOwn);
    // Of the camera's shape, as large as the pane holds it.
    EXPECT_EQ(top.picture->size, graph::FitInside(SizeOfResolution(size).value(), kOwn).GetSize());

    // The camera's white square is along the top, whatever the order of its rows.
    const auto firstRow = std::span(top.picture->pixels).first(top.picture->size.width);
    EXPECT_TRUE(std::ranges::any_of(firstRow, [](uint32_t pixel) { return (pixel & 0xFF) > 0xE0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Video, EveryCodec,
    testing::Values(CallCase{"H263", VideoSize::Cif, Subtype::I420, "", ""},
                    CallCase{"H263-1998", VideoSize::Qcif, Subtype::Yuy2, "sixteen letters.", ""},
                    CallCase{"H264", VideoSize::Qsif2, Subtype::Yv12, "", "AES_CM_128_HMAC_SHA1_80"},
                    CallCase{"MP4V-ES", VideoSize::Qsif, Subtype::Bgr24, "", "ENCRYPTION_HMAC_SHA1_32"},
                    CallCase{"H261", VideoSize::Qcif, Subtype::Yuy2, "", "UNKNOWN_SUITE"}));

TEST_F(VideoCallTest, PausesResumesAndMakesWayForTheNextCall) {
    ASSERT_TRUE(m_Bob.ConnectShowing(kGreen) && m_Ann.ConnectShowing(kRed));
    ASSERT_TRUE(Sees(m_Ann, kOwn, kRed));
    bool canPause = true;
    EXPECT_FALSE(m_Ann.video.CutCallPath(m_Ann.media, m_Ann.relay, canPause));
    EXPECT_FALSE(canPause);

    m_Ann.video.PauseTX();
    const int previewed = m_Screen.Pictures(m_Ann.window, kOwn);
    ASSERT_TRUE(GetsPictures(m_Ann, 10));
    EXPECT_EQ(m_Screen.Pictures(m_Ann.window, kOwn), previewed);
    m_Ann.video.PlayTX();
    EXPECT_TRUE(GetsPictures(m_Bob, 10));

    m_Ann.video.DropMediaPath("");
    EXPECT_TRUE(m_Screen.Tiles(m_Ann.window).empty());
    ASSERT_TRUE(m_Ann.ConnectShowing(kGreen));
    EXPECT_TRUE(Sees(m_Bob, kPeer, kGreen));
}

TEST_F(VideoCallTest, AWrongAddressIsMendedByThePeersProbe) {
    m_Bob.media.RemoteAddress = "127.0.0.9";
    ASSERT_TRUE(m_Bob.ConnectShowing(kGreen) && m_Ann.ConnectShowing(kRed));
    EXPECT_TRUE(Sees(m_Ann, kPeer, kGreen));
}

TEST_F(VideoCallTest, ARelayedCallStaysWithTheRelay) {
    const Station relay(4), stranger(5);
    m_Ann.relay = {
        .Relay = true, .ViaRelayServer = true, .RelayLinkAddress = "127.0.0.4", .RelayLinkPort = relay.Address().port};
    m_Ann.relay.VRoutingHdr.fill(0xEE);
    ASSERT_TRUE(m_Ann.ConnectShowing(kRed));
    stranger.socket.SendTo(AsBytes("12345678"), {kLoopbackAddress, 6001});
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(AsText(relay.Next()).substr(0, 25), std::string(24, '\xEE') + '\x80');
    EXPECT_TRUE(stranger.Drain().empty());
}

TEST_F(VideoCallTest, ARelayedCallKeepsItsWayThroughTheNatOpenWhileItSendsNoPicture) {
    const Station relay(4);
    m_Ann.relay = {
        .Relay = true, .ViaRelayServer = true, .RelayLinkAddress = "127.0.0.4", .RelayLinkPort = relay.Address().port};
    const auto probed = [&](std::chrono::milliseconds patience = kPatience) {
        Clock::Advance(std::chrono::seconds(2));
        return Eventually([&] { return std::ranges::count(relay.Drain(), ToBytes(AsBytes("0123456789"))) > 0; },
                          patience);
    };
    {
        const FakeCameras none;
        ASSERT_FALSE(m_Ann.Connect());
        EXPECT_TRUE(probed()) << "without a camera";
        m_Ann.video.DropMediaPath("");
    }
    ASSERT_TRUE(m_Ann.ConnectShowing(kRed));
    m_Ann.video.PauseTX();
    EXPECT_TRUE(probed()) << "paused";
    m_Ann.video.PlayTX();
    relay.Drain();
    EXPECT_FALSE(probed(std::chrono::seconds(1))) << "sending";
}

TEST_F(VideoCallTest, RecordsBothDirectionsAndEndsBothAlsoWhilePaused) {
    const TempFolder folder;
    ASSERT_TRUE(m_Ann.ConnectShowing(kRed) && m_Bob.ConnectShowing(kGreen));
    m_Ann.video.RecordCallBegin(folder.Path("call"));
    ASSERT_TRUE(GetsPictures(m_Ann, 40) && GetsPictures(m_Bob, 40));
    m_Ann.video.RecordCallEnd();
    for (const auto& [name, redness] : {std::pair("call_00.xcv", 198), {"call_01.xcv", 69}}) {
        XcvReader reader;
        ASSERT_TRUE(reader.Open(folder.Path(name), 1000)) << name;
        EXPECT_NEAR(reader.ReadFrame().value().Data().back(), redness, 8) << name;
    }

    m_Ann.video.PauseTX();
    m_Ann.video.RecordCallBegin(folder.Path("paused"));
    ASSERT_TRUE(GetsPictures(m_Ann, 3));
    m_Ann.video.RecordCallEnd();
    const uint64_t size = FileSizeOf(folder.Path("paused_01.xcv"));
    m_Ann.video.PlayTX();
    ASSERT_TRUE(GetsPictures(m_Ann, 3));
    m_Ann.video.DropMediaPath("");
    EXPECT_GT(size, 2048U);
    EXPECT_EQ(FileSizeOf(folder.Path("paused_01.xcv")), size);
    EXPECT_EQ(FileSizeOf(folder.Path("paused_00.xcv")), 2048U);
}

TEST_F(VideoCallTest, ACameraThatFailsIsReportedAndThePeerStaysInSight) {
    ASSERT_TRUE(m_Bob.ConnectShowing(kGreen));
    for (const CameraFault fault : {CameraFault::Missing, CameraFault::Busy, CameraFault::Unplugged}) {
        std::vector<FakeCameras::Device> devices;
        if (fault != CameraFault::Missing) devices.push_back({{"Large", "1"}, {{Subtype::Yuy2, {640, 480}, 30, 30}}});
        FakeCameras cameras(devices);
        cameras.busy = fault == CameraFault::Busy;
        EXPECT_EQ(m_Ann.Connect(), fault == CameraFault::Unplugged);
        if (fault == CameraFault::Unplugged) {
            EXPECT_TRUE(GetsPictures(m_Bob, 1)) << "scaled from a size that the call does not use";
        }
        cameras.unplugged = true;
        EXPECT_EQ(m_Ann.faults.Next(), fault);
        EXPECT_TRUE(GetsPictures(m_Ann, 2));
        m_Ann.video.DropMediaPath("");
        EXPECT_TRUE(m_Ann.faults.Drain().empty());
    }
}

TEST_F(VideoCallTest, APreviewNeedsNoNetworkAndOffersItsRateToAudio) {
    graph::InstallGeneratedCamera({.colour = kRed});
    VideoApi api;
    EXPECT_FALSE(api.PlayTX());
    ASSERT_TRUE(api.Initialize(true) && api.setCaptureFormat(176, 144, 30, "") && api.configureTXEncoder({}));
    api.setTXWindow(m_Ann.window);
    ASSERT_TRUE(api.createTXChannel());
    api.setTXWindowRect(kOwn);
    ASSERT_TRUE(api.PlayTX() && api.StopTX() && api.PlayTX());
    EXPECT_TRUE(Sees(m_Ann, kOwn, kRed));

    int rate = 0;
    CurrentVideoSender::With(
        [&](VideoRateControl& sender) { rate = sender.SetTXFrameRate(10) * sender.ConfiguredFrameRate(); });
    EXPECT_EQ(rate, 15);
}

TEST(WebcamRecording, RunsOneAtATimeAndReportsAFailureToRunOrToFinish) {
    struct Recorder : CameraRecorder {
        explicit Recorder(std::string& calls) : log(calls) {}
        bool Start(const CameraRecording& recording) override {
            log += recording.camera + "+" + recording.microphone + ">" + (path = recording.path) + " ";
            return true;
        }
        bool Run() override { return path != "bad"; }
        bool Stop() override {
            log += "stop ";
            return path != "unfinished";
        }
        std::string& log;
        std::string path;
    };
    std::string log;
    {
        Video video("cam", [&] { return std::make_unique<Recorder>(log); });
        video.SetMicrophoneName("mic");
        EXPECT_FALSE(video.StartVideoRecording("bad", {}));
        EXPECT_TRUE(video.StartVideoRecording("good", {}));
        EXPECT_FALSE(video.StartVideoRecording("second", {}));
        EXPECT_EQ(video.LastRecordingPath(), "good");
        EXPECT_TRUE(video.StopVideoRecording());
        EXPECT_TRUE(video.StopVideoRecording());

        // Its file is gone, and must not be sent.
        EXPECT_TRUE(video.StartVideoRecording("unfinished", {}));
        EXPECT_FALSE(video.StopVideoRecording());
        EXPECT_EQ(video.LastRecordingPath(), "");
    }
    EXPECT_EQ(log, "cam+mic>bad cam+mic>good stop cam+mic>unfinished stop ");
}

}  // namespace
}  // namespace ilumerio::test
