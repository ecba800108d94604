#include <gtest/gtest.h>

#include "sharing/viewer/ViewerPictureBuffer.h"

namespace ilumerio::sharing {
namespace {

TEST(ViewerPictureBuffer, TakesTheSizesOfRealScreensOnly) {
    const std::pair<int, int> taken[] = {{1, 1}, {7680, 4320}, {15360, 2160}, {2160, 15360}};
    const std::pair<int, int> refused[] = {{0, 480}, {640, 0}, {-640, -480}, {8192, 8192}, {16385, 16}, {16, 16385}};
    ViewerPictureBuffer picture;
    for (const auto& [width, height] : taken) {
        EXPECT_TRUE(picture.Resize(width, height)) << width << "x" << height;
        EXPECT_EQ(picture.Bounds(), Rect::At(0, 0, width, height));
    }
    for (const auto& [width, height] : refused)
        EXPECT_FALSE(picture.Resize(width, height)) << width << "x" << height;
}

}  // namespace
}  // namespace ilumerio::sharing
