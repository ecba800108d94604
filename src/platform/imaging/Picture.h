#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ilumerio {

/// A still picture: rows of 0xAARRGGBB, top first, without gaps.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool fromGif = false;
};

/// Reads JPEG, PNG, GIF, BMP and PCX by their content, and ICO and TGA by their extension.
/// Empty for anything else, for a damaged file, and for one of more than 64 million pixels.
std::optional<Picture> LoadPicture(const std::string& path);

/// Gives the width and height to scale to from the picture's own.
using SizeChoice = std::function<std::pair<int, int>(int width, int height)>;

/// The same, scaled at once to the size that `sizeFor` chooses; far cheaper than `Resample` after loading a large one.
/// Empty when that size is not positive.
std::optional<Picture> LoadPicture(const std::string& path, const SizeChoice& sizeFor);

/// Scales to exactly that size.
std::optional<Picture> Resample(const Picture& picture, int width, int height);

bool SaveJpeg(const Picture& picture, const std::string& path);
bool SaveGif(const Picture& picture, const std::string& path);

/// Shrinks each side to its maximum on its own, so the aspect ratio may change.
/// A GIF stays a GIF, whatever the target is called; everything else becomes a JPEG.
bool MakeThumbnail(const std::string& source, const std::string& target, int maxWidth, int maxHeight);

}  // namespace ilumerio
