/*
 * Checks the microphone meter with computed sine buffers, then camera listing, preview and the
 * check of configured names against one generated camera. The camera and the screen are installed
 * before the manager is made. Preview pictures go through the panes that the screen creates into
 * one counter, which the test polls until the preview is seen to run.
 */
#include "devices/MediaDeviceManager.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "devices/ConfiguredDevices.h"
#include "platform/graph/GeneratedCamera.h"
#include "platform/graph/Surface.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

TEST(MicLevelMeter, FollowsTheStrongestFrequencyAndStaysAtTheTop) {
    // A sine on a bin shows half its amplitude.
    for (const auto& [amplitude, level] : {std::pair{0, 0}, {150, 0}, {700, 3}, {1700, 8}, {2400, 9}, {20000, 9}}) {
        std::array<int16_t, MicLevelMeter::kSamplesPerBuffer> buffer;
        // The constant 5000 must not count as a level, as amplitude 0 shows. The largest sum,
        // 25000, still fits in 16 bits.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<int16_t>(5000 + amplitude * std::sin(2 * std::numbers::pi * 37 * i / 1024));
        // Amplitude 700 shows 350 and gives level 3, and 1700 shows 850 and gives 8. 2400 shows
        // 1200 but stays at 9.
        EXPECT_EQ(MicLevelMeter::LevelOf(buffer), level) << amplitude;
    }
}

struct CountingScreen : graph::SurfaceProvider {
    struct Pane : graph::Surface {
        explicit Pane(std::atomic<int>& counter) : pictures(counter) {}
        void SetRect(const graph::Rect&) override {}
        void Show(bool) override {}
        void Raise() override {}
        void Present(std::shared_ptr<const graph::ScreenPicture>) override { ++pictures; }
        // Refers to the screen's counter, so a pane must not outlive its screen. The test declares
        // the screen before the manager, which is therefore destroyed first.
        std::atomic<int>& pictures;
    };
    std::unique_ptr<graph::Surface> CreateSurface(uint32_t parent, const graph::Rect&) override {
        // Only parent 7 gets a pane, so pictures are counted only if the window passed to
        // StartCameraTest arrives here.
        return parent == 7 ? std::make_unique<Pane>(pictures) : nullptr;
    }
    std::atomic<int> pictures = 0;
};

TEST(MediaDeviceManager, ListsAndPreviewsACamera) {
    graph::InstallGeneratedCamera({.name = "A & B"});
    const auto screen = std::make_shared<CountingScreen>();
    graph::SetSurfaceProvider(screen);
    MediaDeviceManager manager(nullptr, nullptr);
    manager.EnumerateDevices(true);
    const DeviceListXml list = manager.GetDevicesDetailXml("");
    // The name is escaped in the XML but plain in `current`, which goes back to StartCameraTest as
    // it is.
    EXPECT_THAT(list.xml, testing::StartsWith("<Device><FriendlyName>A &amp; B</FriendlyName><FullName>A &amp; B {"));
    EXPECT_THAT(list.current, testing::StartsWith("A & B {"));

    for (int round = 0; round < 2; ++round) {
        // Without the reset, the second round would pass on the pictures of the first and not show
        // that a stopped preview starts again.
        screen->pictures = 0;
        ASSERT_TRUE(manager.StartCameraTest(7, list.current, {0, 0, 176, 144}));
        EXPECT_TRUE(test::Eventually([&] { return screen->pictures > 2; }));
        manager.StopCameraTest();
    }

    for (const auto& [configured, kept] : {std::pair{"A &", "A &"}, {"B", ""}}) {
        std::string microphone, speaker, camera = configured;
        CheckConfiguredDevices(microphone, speaker, camera);
        // "A &" begins the camera's name and is kept as configured, not completed. "B" stands only
        // later in the name, so it is cleared.
        EXPECT_EQ(camera, kept);
    }
}

}  // namespace

}  // namespace ilumerio
