/*
 * Makes one-colour pictures with the ffmpeg command, which must be installed, and checks the
 * thumbnails made from them by type, size and colour. A second test feeds in content that must be
 * refused. All files live in a temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/imaging/Picture.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

// Each side is limited by itself, without keeping the shape: 1024x768 becomes 160x128, 334x22
// becomes 160x22, and 100x50 stays as it is.
TEST(Picture, ThumbnailsKeepColourAndShrinkEachSideAlone) {
    const struct {
        const char *extension, *size, *magic;
        int width, height;
    } cases[] = {
        {"jpg", "1024x768", "\xFF\xD8", 160, 128}, {"png", "100x50", "\xFF\xD8", 100, 50},
        {"gif", "334x22", "GIF8", 160, 22},        {"bmp", "2x2", "\xFF\xD8", 2, 2},
        {"ico", "32x32", "\xFF\xD8", 32, 32},      {"tga", "64x200", "\xFF\xD8", 64, 128},
    };
    const test::TempFolder folder;
    for (const auto& [extension, size, magic, width, height] : cases) {
        SCOPED_TRACE(extension);
        const std::string made = folder.Path("made.") + extension;
        ASSERT_EQ(
            0, std::system(
                   FormatString("ffmpeg -v error -f lavfi -i color=0x2080C0:s=%s -frames:v 1 %s", size, made).c_str()));
        // ICO and TGA need their names; the others get one that misleads.
        const std::string source = made.ends_with("ico") || made.ends_with("tga") ? made : folder.Path("100%d.jpg");
        // The name has the wrong extension for most types, and its %d would be a sequence pattern
        // to ffmpeg's image reader.
        std::filesystem::rename(made, source);

        ASSERT_TRUE(MakeThumbnail(source, folder.Path("thumb.jpg"), 160, 128));
        EXPECT_TRUE(ReadFile(folder.Path("thumb.jpg"))->starts_with(magic));
        const auto thumbnail = LoadPicture(folder.Path("thumb.jpg"));
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->width, width);
        EXPECT_EQ(thumbnail->height, height);
        // Red is 0x20 and blue 0xC0, so swapped channels would miss by 160, far beyond the 45
        // allowed for lossy coding.
        EXPECT_NEAR(thumbnail->pixels[0] >> 16 & 0xFF, 0x20, 45);
        EXPECT_NEAR(thumbnail->pixels[0] & 0xFF, 0xC0, 45);
    }
}

TEST(Picture, RefusesWhatIsNoPicture) {
    const test::TempFolder folder;
    for (const std::string content : {"", "\xFF\xD8\xFF\xE0 cut short", "ffconcat version 1.0\nfile other.png\n"}) {
        WriteFileAtomically(folder.Path("a.jpg"), content);
        EXPECT_FALSE(MakeThumbnail(folder.Path("a.jpg"), folder.Path("thumb.jpg"), 160, 128));
    }
    EXPECT_FALSE(LoadPicture(folder.Path()));
    // None of the refused inputs may leave an output file behind.
    EXPECT_FALSE(FileExists(folder.Path("thumb.jpg")));
}

}  // namespace
}  // namespace ilumerio
