#include <gtest/gtest.h>

#include "sharing/server/ServerFramebuffer.h"

namespace ilumerio::sharing {
namespace {

constexpr Rect kScreen{0, 0, 96, 64};
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;

/// A screen all of one colour but for one white pixel.
void Capture(ServerFramebuffer& framebuffer, Point white, uint32_t colour = kGrey) {
    framebuffer.CaptureBuffer().Fill(kScreen, colour);
    *framebuffer.CaptureBuffer().At(white.x, white.y) = kWhite;
}

/// The tiles of the display that differ from what was last sent, which are then sent.
std::vector<Rect> Compared(ServerFramebuffer& framebuffer, const Rect& display = kScreen) {
    ScreenRegion changed;
    framebuffer.CompareTiles(display, changed);
    return changed.GetRects();
}

TEST(ServerFramebuffer, EveryTileDiffersUntilItHasBeenSent) {
    // The first as the framebuffer starts, then one scaled, then another of the same size.
    const Viewport viewports[] = {{kScreen, kScreen}, {kScreen, {0, 0, 48, 32}}, {{48, 32, 96, 64}, {0, 0, 48, 32}}};
    ServerFramebuffer framebuffer(kScreen);
    for (const Viewport& viewport : viewports) {
        framebuffer.SetViewport(viewport);
        // Black, as the parts of a screen that are not shared read.
        Capture(framebuffer, {0, 0}, 0);
        EXPECT_EQ(Compared(framebuffer, viewport.display), std::vector{viewport.display});
        EXPECT_TRUE(Compared(framebuffer, viewport.display).empty());
    }
}

TEST(ServerFramebuffer, ComparesWithWhatWasSentWholeAndNotWithTheCaptureBefore) {
    // The whole screen, and a part that leaves some of the screen unsent.
    const Rect wholes[] = {kScreen, {0, 0, 64, 64}};
    for (const Rect& whole : wholes) {
        ServerFramebuffer framebuffer(kScreen);
        framebuffer.SetViewport({kScreen, kScreen});
        Capture(framebuffer, {40, 8});
        framebuffer.CopyToBack(ScreenRegion(whole));
        for (int y = 0; y < whole.bottom; ++y) {
            for (int x = 0; x < whole.right; ++x)
                ASSERT_EQ(*framebuffer.BackBuffer().At(x, y), x == 40 && y == 8 ? kWhite : kGrey) << x << "," << y;
        }

        // The white pixel moves from one tile to the next.
        Capture(framebuffer, {70, 8});
        std::vector<Rect> expected{{32, 0, 96, 32}};
        if (whole != kScreen) expected.push_back({64, 32, 96, 64});
        EXPECT_EQ(Compared(framebuffer), expected) << whole.right;
        EXPECT_TRUE(Compared(framebuffer).empty());
    }
}

TEST(ServerFramebuffer, AfterTheWholeScreenOnlyWhatIsCapturedAgainIsComparedAndTheRestIsAsSent) {
    ServerFramebuffer framebuffer(kScreen);
    framebuffer.SetViewport({kScreen, kScreen});
    Capture(framebuffer, {40, 8});
    framebuffer.CopyToBack(ScreenRegion(kScreen));

    // As a capture of changed parts does: the rest of the capture buffer holds what it held before.
    constexpr Rect kChanged{64, 32, 96, 64};
    framebuffer.CaptureBuffer().Fill(kChanged, kGrey);
    *framebuffer.CaptureBuffer().At(70, 40) = kWhite;
    EXPECT_EQ(Compared(framebuffer, kChanged), std::vector{kChanged});
    for (int y = 0; y < kScreen.bottom; ++y) {
        for (int x = 0; x < kScreen.right; ++x) {
            const bool white = (x == 40 && y == 8) || (x == 70 && y == 40);
            ASSERT_EQ(*framebuffer.BackBuffer().At(x, y), white ? kWhite : kGrey) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace ilumerio::sharing
