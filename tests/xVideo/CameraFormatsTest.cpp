/*
 * Checks how capture devices are named and looked up, and how a camera's modes become the formats
 * offered to a peer. A test first installs FakeCameras, whose driver answers the queries until the
 * object goes out of scope, so it has to stay alive across the calls being tested. The resulting
 * formats are then checked by count, by their order and, for a conference, by the frame rate that
 * VideoCapabilities picks from them.
 */
#include <gmock/gmock.h>

#include "tests/xVideo/Fixtures.h"
#include "xVideo/capture/CaptureDevices.h"
#include "xVideo/capture/VideoCapabilities.h"

namespace ilumerio::test {
namespace {

using enum VideoCodecType;
using graph::Subtype;

const std::vector<std::string> kUsualCodecs{"H263-1998", "MP4V-ES", "", "h264", "H263"};

// The name doubles as the id, and the camera has a single YUY2 mode. With minRate equal to maxRate
// it runs at one fixed rate.
FakeCameras::Device Camera(const std::string& name, graph::Size size, int minRate = 5, int maxRate = 30) {
    return {{name, name}, {{Subtype::Yuy2, size, minRate, maxRate}}};
}

TEST(CaptureDevices, AreNamedByEntryAndFoundByItsBeginning) {
    const FakeCameras cameras({{{"", "nameless"}}, {{"Camera One", "usb&1"}}, {{"Two", std::string(50, 'x')}}});
    // A device without a name is left out. In the entry, & in the id becomes an underscore, and an
    // id of 50 characters is cut to 40.
    EXPECT_THAT(ListVideoCaptureDevices(),
                testing::ElementsAre("Camera One {usb_1 }", "Two {" + std::string(40, 'x') + " }"));
    EXPECT_EQ(FindCaptureDevice("Camera One")->id, "usb&1");
    // The lookup distinguishes upper and lower case.
    EXPECT_FALSE(FindCaptureDevice("camera one"));
}

TEST(CameraFormats, RatesAndKeyFramesFollowSizeAndFrameRate) {
    // The expected gop is four times the rate, capped at 32: 7 gives 28 and 5 gives 20, while 12
    // would give 48 and so gets 32.
    const struct {
        graph::Size size;
        int rate, gop, bitRate;
    } cases[] = {{kQcif, 15, 32, 96000},
                 {{352, 288}, 30, 32, 512000},
                 {{320, 240}, 7, 28, 144000},
                 {{160, 120}, 5, 20, 32000},
                 {{352, 288}, 12, 32, 128000}};
    for (const auto& [size, rate, gop, bitRate] : cases) {
        const CameraFormat format = FillCameraFormat(H264, size, rate);
        EXPECT_EQ(std::pair(format.gop, format.bitRate), std::pair(gop, bitRate)) << size.width << " at " << rate;
    }
}

TEST(CameraFormats, ComeFromTheChosenCameraOrAFixedList) {
    // Small runs at 30 only, since its lowest rate is raised to the default highest one. That
    // leaves it 3 formats.
    const FakeCameras cameras({Camera("Large", {1280, 720}), Camera("Middle", {320, 240}), Camera("Small", kQcif, 30)});
    EXPECT_EQ(BuildCameraFormats(kUsualCodecs, "Small").size(), 3U);
    // A name that matches no camera and a camera of 1280x720 both end at the same count of 36.
    EXPECT_EQ(BuildCameraFormats(kUsualCodecs, "Absent").size(), 36U);
    EXPECT_EQ(BuildCameraFormats(kUsualCodecs, "Large").size(), 36U);
    EXPECT_EQ(BuildCameraFormats({"H261"}, "").size(), 1U);

    const std::vector<CameraFormat> first = BuildCameraFormats(kUsualCodecs, "");
    ASSERT_EQ(first.size(), 6U + 24U);
    // MPEG-4 leads although it stands second in kUsualCodecs, so the result does not follow the
    // order of the names. Its six entries fill 0 to 5, and H.264 at the smaller width starts at 6.
    EXPECT_EQ(std::tuple(first[0].codec, first[0].size.width, first[0].frameRate), std::tuple(Mpeg4, 320, 30));
    EXPECT_EQ(std::tuple(first[6].codec, first[6].size.width, first[6].frameRate), std::tuple(H264, 176, 30));
}

TEST(CameraFormats, AConferenceTakesTheRateNearestFifteen) {
    // Where 15 is out of the camera's range the nearer end is taken: 30 to 30 gives 30, and 5 to
    // 10 gives 10.
    for (const auto& [minRate, maxRate, chosen] : {std::tuple(5, 30, 15), {30, 30, 30}, {5, 10, 10}}) {
        const FakeCameras cameras({Camera("Only", kQcif, minRate, maxRate)});
        VideoCapabilities capabilities;
        capabilities.Replace(BuildCameraFormats(kUsualCodecs, ""));
        EXPECT_EQ(capabilities.CameraFrameRate(), chosen);
    }
}

}  // namespace
}  // namespace ilumerio::test
