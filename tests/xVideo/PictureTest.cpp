/*
 * Checks the pixel arithmetic of colour conversion and scaling on pictures small enough to work
 * out by hand, then runs the encoder and decoder filters in a real graph. Tap stands at both ends
 * of that graph, as the camera that delivers pictures and as the screen that collects them. The
 * graph has to be connected and running before the camera delivers.
 */
#include <gmock/gmock.h>

#include "platform/graph/Graph.h"
#include "tests/xVideo/Fixtures.h"
#include "xVideo/codec/ColourConversion.h"
#include "xVideo/filters/CodecFilters.h"

namespace ilumerio::test {
namespace {

using testing::ElementsAre;

TEST(ColourConversion, GivesExactI420) {
    const auto block = [](const Bytes& bgr) { return bgr + bgr + bgr + bgr; };
    const Bytes black{0, 0, 0}, red{0, 0, 255};
    EXPECT_THAT(ConvertRgb24ToI420(block({255, 255, 255}), {2, 2}), ElementsAre(235, 235, 235, 235, 128, 128));
    EXPECT_THAT(ConvertRgb24ToI420(block(red), {2, 2}), ElementsAre(81, 81, 81, 81, 90, 239));
    // RGB rows come bottom row first, so the red row given first ends up last in the luma. The
    // lower chroma pair mixes red and black: 90 and 128 give 109, and 239 and 128 give 183.
    EXPECT_THAT(ConvertRgb24ToI420(red + red + black + black + block(black), {2, 4}),
                ElementsAre(16, 16, 16, 16, 16, 16, 81, 81, 128, 109, 128, 183));
    // Chroma of the two rows is averaged and rounded up at the half: 10 and 13 give 12.
    EXPECT_THAT(ConvertYuy2ToI420(Bytes{1, 10, 2, 20, 3, 13, 4, 20}, {2, 2}), ElementsAre(1, 2, 3, 4, 12, 20));
    // YV12 stores V before U, so the last two bytes change places.
    EXPECT_THAT(ConvertYv12ToI420(Bytes{1, 2, 3, 4, 5, 6}, {2, 2}), ElementsAre(1, 2, 3, 4, 6, 5));
}

TEST(ColourConversion, ScalesByAveragingAndEnlargesToo) {
    // Averages are cut down to whole numbers, so 0 and 3 give 1. Each chroma plane is scaled by
    // itself: 50 and 60 give 55, and 70 and 90 give 80.
    EXPECT_THAT(ScaleI420(Bytes{0, 3, 10, 20, 4, 4, 8, 8, 50, 60, 70, 90}, {4, 2}, {2, 2}),
                ElementsAre(1, 15, 4, 8, 55, 80));
    EXPECT_THAT(ScaleI420(Bytes{1, 2, 3, 4, 5, 6}, {2, 2}, {4, 2}), ElementsAre(1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6));
}

// Accepts any input format and keeps each sample it receives. Deliver is made public so that a
// test can push pictures in from outside.
struct Tap : graph::Filter {
    explicit Tap(const graph::Format& format = {}) { SetOutputFormat(format); }
    std::optional<graph::Format> Connect(const graph::Format& input) override { return input; }
    void Receive(const graph::Sample& sample) override { samples.push_back(sample); }
    using Filter::Deliver;
    std::vector<graph::Sample> samples;
};

TEST(CodecFilters, SkipScaleAndDropAsConfigured) {
    constexpr graph::Size kCamera{320, 240}, kCif{352, 288};
    const struct {
        int captureRate, frameRate;
        graph::Size decoded;
        size_t pictures;
    } cases[] = {{15, 30, kQcif, 12}, {30, 15, kQcif, 6}, {30, 10, kQcif, 4}, {15, 15, kCif, 0}};
    for (const auto& [captureRate, frameRate, decoded, pictures] : cases) {
        graph::Graph graph;
        auto& camera = graph.Add<Tap>(graph::Format{graph::Subtype::I420, kCamera, captureRate});
        auto& encoder =
            graph.Add<VideoEncoderFilter>(CodecSettings{.captureRate = captureRate, .frameRate = frameRate});
        auto& decoder = graph.Add<VideoDecoderFilter>(CodecSettings{.size = decoded});
        auto& screen = graph.Add<Tap>();
        ASSERT_TRUE(graph.Connect(camera, encoder) && graph.Connect(encoder, decoder) &&
                    graph.Connect(decoder, screen) && graph.Run());
        for (int index = 0; index < 12; ++index)
            camera.Deliver(graph::Sample(BusyPicture(index, kCamera)));
        // Counted right after the last delivery without waiting, so pictures must pass through the
        // graph within Deliver.
        EXPECT_EQ(screen.samples.size(), pictures) << captureRate << " to " << frameRate;
    }
}

}  // namespace
}  // namespace ilumerio::test
