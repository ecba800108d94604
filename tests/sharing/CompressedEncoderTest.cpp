// The compressed encoding against our own decoder, in the formats that take a path of their own.

#include <gmock/gmock.h>

#include <cmath>

#include "sharing/encoding/CompressedEncoder.h"
#include "sharing/encoding/PieceAnalysis.h"
#include "sharing/encoding/RectDecoder.h"
#include "sharing/protocol/Protocol.h"

namespace ilumerio::sharing {
namespace {

/// A photograph's smooth gradients with a little noise, which goes as JPEG at a quality level.
Image Photograph(int width, int height) {
    Image image(width, height);
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245 + 12345;
            const uint32_t wobble = noise >> 28;
            *image.At(x, y) = (x / 2 + wobble) << 16 | (y / 2 + wobble) << 8 | (x + y) / 4;
        }
    }
    return image;
}

/// Decodes every rectangle of `stream` into a picture of the image's size.
Image Decoded(const Bytes& stream, const PixelFormat& format, int width, int height) {
    size_t offset = 0;
    StreamReader in([&](std::span<uint8_t> room) {
        const size_t count = std::min(room.size(), stream.size() - offset);
        if (count == 0) return -1;
        std::copy_n(stream.begin() + offset, count, room.begin());
        offset += count;
        return static_cast<int>(count);
    });
    Image picture(width, height);
    RectDecoder decoder(in, format, [&](Point place, std::span<const uint32_t> row) {
        std::ranges::copy(row, picture.At(place.x, place.y));
    });
    while (offset < stream.size() || in.Ok()) {
        const RectHeader header = RectHeader::Read(in);
        if (!in.Ok() || header.encoding == Encoding::LastRect) break;
        const bool decoded = header.encoding == Encoding::Compressed ? decoder.DecodeCompressed(header.area)
                                                                     : decoder.DecodeRaw(header.area);
        EXPECT_TRUE(decoded);
        if (!decoded) break;
    }
    return picture;
}

double Psnr(const Image& one, const Image& other) {
    double error = 0;
    for (size_t i = 0; i < one.pixels.size(); ++i) {
        for (const int shift : {16, 8, 0}) {
            const double step =
                static_cast<int>(one.pixels[i] >> shift & 0xFF) - static_cast<int>(other.pixels[i] >> shift & 0xFF);
            error += step * step;
        }
    }
    return 10 * std::log10(255.0 * 255 / (error / (3.0 * one.pixels.size())));
}

TEST(CompressedEncoder, APhotographKeepsItsColoursInEveryFormat) {
    const struct {
        const char* name;
        PixelFormat format;
        bool jpeg;    ///< Or too rough for it, as steps of 10 bits are.
        double psnr;  ///< Below 8 bits a channel, the format's own steps count too.
    } cases[] = {
        {"packed", {}, true, 30},
        {"packed, blue first", {.channels = {{{255, 0}, {255, 8}, {255, 16}}}}, true, 30},
        {"16 bits", {.bitsPerPixel = 16, .depth = 16, .channels = {{{31, 11}, {63, 5}, {31, 0}}}}, true, 28},
        {"10 bits a channel",
         {.bitsPerPixel = 32, .depth = 30, .bigEndian = true, .channels = {{{1023, 20}, {1023, 10}, {1023, 0}}}},
         false,
         40},
    };
    const Image photograph = Photograph(320, 200);
    for (const auto& [name, format, jpeg, psnr] : cases) {
        SCOPED_TRACE(name);
        Bytes stream;
        CompressedEncoder encoder([&](ByteView bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); });
        encoder.Configure({.format = format, .quality = 6, .lastRect = true});
        encoder.Encode(photograph, photograph.Bounds());
        // Without loss the noise would take more than a byte for each pixel.
        EXPECT_EQ(stream.size() < photograph.pixels.size(), jpeg) << stream.size();
        EXPECT_GT(Psnr(Decoded(stream, format, 320, 200), photograph), psnr);
    }
}

// The usual format is measured on a path of its own, which must find what the general one finds for the same
// channels in another place. At depth 32 the same channels are not packed, and their steps are summed.
TEST(PieceAnalysis, RoughnessIsTheSameOnEitherPath) {
    const PixelFormat blueFirst{.channels = {{{255, 0}, {255, 8}, {255, 16}}}};
    const PixelFormat unpacked{.depth = 32}, unpackedBlueFirst{.depth = 32, .channels = blueFirst.channels};
    const auto swapped = [](uint32_t pixel) {
        return (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
    };
    const struct {
        int width;
        int height;
        int noise;  ///< The largest step added to each channel.
    } cases[] = {{320, 200, 15}, {64, 300, 15}, {100, 100, 3}, {9, 40, 15}, {8, 40, 15}, {900, 72, 255}, {50, 50, 0}};
    int smooth = 0;
    for (const auto& [width, height, noise] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", noise " << noise);
        uint32_t random = 1;
        std::vector<uint32_t> pixels, others;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                random = random * 1103515245 + 12345;
                const uint32_t step = noise ? (random >> 16) % (noise + 1) : 0;
                // The top byte holds no channel, and must not count.
                const uint32_t pixel = (random & 0xFF000000) | ((x / 2 + step) & 0xFF) << 16 |
                                       ((y / 3 + step * 3 / 4) & 0xFF) << 8 | (((x + y) / 4 + step / 2) & 0xFF);
                pixels.push_back(pixel);
                others.push_back(swapped(pixel));
            }
        }
        const std::optional<int64_t> roughness = MeasureRoughness(pixels, width, {});
        EXPECT_EQ(roughness, MeasureRoughness(others, width, blueFirst));
        EXPECT_EQ(MeasureRoughness(pixels, width, unpacked), MeasureRoughness(others, width, unpackedBlueFirst));
        smooth += roughness.has_value();
    }
    // Both answers, and a measure, were compared.
    EXPECT_GT(smooth, 0);
    EXPECT_LT(smooth, std::ssize(cases));
}

}  // namespace
}  // namespace ilumerio::sharing
