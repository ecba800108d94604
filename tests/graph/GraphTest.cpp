/*
 * Builds small filter graphs and checks how they start, stop, keep time, show pictures and read a
 * camera. The graph tests add filters, connect them and call Run before samples flow, fed in by
 * hand at the source or supplied by the camera. Results are read back from a journal string, the
 * graph's events and clock, the test screen or an inbox.
 */
#include <gmock/gmock.h>

#include "platform/graph/Camera.h"
#include "platform/graph/GeneratedCamera.h"
#include "platform/graph/Graph.h"
#include "platform/graph/VideoSink.h"
#include "tests/support/Screen.h"
#include "tests/support/Waiting.h"

namespace ilumerio::graph {
namespace {

using namespace std::chrono_literals;

constexpr Format kPictures{Subtype::I420, {16, 16}, 15};

/// Passes everything on, and writes down what happens to it.
struct Step : Filter {
    // Setting the output format here, before any input is connected, lets a Step also head a graph
    // as its source. The journal is held by reference and must outlive the graph.
    Step(std::string& journal, char letter, bool starts = true) : log(journal), name(letter), willing(starts) {
        SetOutputFormat(kPictures);
    }
    std::optional<Format> Connect(const Format& input) override { return input; }
    bool Start() override {
        log += {'+', name};
        return willing;
    }
    void Stop() override { log += {'-', name}; }
    using Filter::Deliver;

    std::string& log;
    char name;
    bool willing;
};

// The filters are added as c, a, b, so the expected order can come only from the connections.
// Pausing and running again adds nothing to the journal. When b refuses to start, a is never
// started and only c is stopped, as b itself never ran.
TEST(Graph, StartsSinksFirstAndStopsSourcesFirst) {
    for (const auto& [middleStarts, expected] : {std::pair(true, "+c+b+a-a-b-c"), {false, "+c+b-c"}}) {
        std::string log;
        {
            Graph graph;
            auto& sink = graph.Add<Step>(log, 'c');
            auto& source = graph.Add<Step>(log, 'a');
            auto& middle = graph.Add<Step>(log, 'b', middleStarts);
            ASSERT_TRUE(graph.Connect(source, middle) && graph.Connect(middle, sink));
            EXPECT_EQ(graph.Run() && graph.Pause() && graph.Run(), middleStarts);
        }
        EXPECT_EQ(log, expected);
    }
}

TEST(Graph, IsCompleteWhenEverySinkHasSeenTheEnd) {
    std::string log;
    Graph graph;
    auto& picture = graph.Add<Step>(log, 'p');
    auto& sound = graph.Add<Step>(log, 's');
    ASSERT_TRUE(graph.Connect(picture, graph.Add<VideoSink>()) && graph.Connect(picture, graph.Add<VideoSink>()) &&
                graph.Connect(sound, graph.Add<Step>(log, 'x')) && graph.Run());
    picture.EndOfStream();
    // Both video sinks have the end by now, but the sink behind `sound` has not, so no event may
    // be waiting yet.
    EXPECT_EQ(graph.WaitEvent(0ms), std::nullopt);
    sound.EndOfStream();
    EXPECT_EQ(graph.WaitEvent(0ms), Event::Complete);
}

TEST(VideoSink, AppearsWithItsFirstPictureAndWaitsForTheClockUntilStopped) {
    const test::Screen screen;
    const Rect rect{10, 10, 43, 31};
    const std::vector<uint8_t> grey(kPictures.PictureBytes(), 128);
    std::string log;
    Graph graph(Graph::Timing::Clocked);
    auto& source = graph.Add<Step>(log, 'a');
    auto& sink = graph.Add<VideoSink>();
    sink.SetOwner(7);
    sink.SetRect(rect);
    ASSERT_TRUE(graph.Connect(source, sink) && graph.Run());
    source.Deliver(Sample({1, 2, 3}));
    EXPECT_TRUE(screen.Tiles(7).empty());

    source.Deliver(Sample(grey, 50ms));
    EXPECT_GE(graph.GetClock()->Now(), 50ms);
    // Grey 128 in all three planes is video-range luma: (128 - 16) * 255 / 219 is about 130, or
    // 0x82 in each channel.
    EXPECT_TRUE(screen.Shows(7, rect, 0x828282));

    graph.Pause();
    const MediaTime held = graph.GetClock()->Now();
    // This sample's time never comes, so the delivery can return only because Stop releases it.
    // Otherwise the thread's destructor, which joins before the graph is destroyed, would hang the
    // test.
    const std::jthread streaming([&] { source.Deliver(Sample(grey, MediaTime::max())); });
    EXPECT_EQ(graph.GetClock()->Now(), held);
    graph.Stop();
    EXPECT_TRUE(screen.Tiles(7).empty());
}

TEST(FitInside, KeepsThePicturesShapeInTheMiddleOfTheBox) {
    const Rect fourByThree{10, 20, 410, 320};
    // For 640x360 in the 400x300 box, the height is 400 * 360 / 640 = 225; of the 75 rows left
    // over, 37 go above, so the top is 20 + 37 = 57. A picture without width gets the whole box,
    // and an empty box comes back unchanged.
    const struct {
        Size picture;
        Rect box;
        Rect fitted;
    } cases[] = {
        {{640, 360}, fourByThree, {10, 57, 410, 282}},           // Bars above and below.
        {{176, 144}, {46, 353, 348, 543}, {81, 353, 313, 543}},  // And at the sides.
        {{320, 240}, fourByThree, fourByThree},
        {{0, 240}, fourByThree, fourByThree},
        {{640, 360}, {5, 5, 5, 50}, {5, 5, 5, 50}},
    };
    for (const auto& [picture, box, fitted] : cases)
        EXPECT_EQ(FitInside(picture, box), fitted) << picture.width << "x" << picture.height;
}

TEST(VideoSink, ScalesAWidePictureOnlyToTheWidthOfItsRectangleAsLargeAsItIsShown) {
    test::Screen screen;
    const Format wide{Subtype::I420, {32, 18}, 15};
    const Rect rect{0, 0, 40, 40};
    struct Source : Filter {
        explicit Source(const Format& format) { SetOutputFormat(format); }
        using Filter::Deliver;
    };
    Graph graph;
    auto& source = graph.Add<Source>(wide);
    auto& sink = graph.Add<VideoSink>();
    sink.SetOwner(7);
    sink.SetRect(rect);
    ASSERT_TRUE(graph.Connect(source, sink) && graph.Run());
    const auto shown = [&] {
        source.Deliver(Sample(std::vector<uint8_t>(wide.PictureBytes(), 128)));
        const std::optional<test::Screen::Tile> tile = screen.At(7, rect);
        return tile && tile->picture ? tile->picture->size : Size{};
    };
    // 40 * 18 / 32 is 22.5, which becomes 23; at twice the zoom it is exactly 45.
    EXPECT_EQ(shown(), (Size{40, 23}));
    // The window has grown: a picture scaled down to the rectangle would be blurred when stretched to fill it.
    screen.Zoom(7, 2);
    EXPECT_EQ(shown(), (Size{80, 45}));
}

TEST(Camera, ScalesAndThinsOutWhatTheDeviceLacks) {
    struct Collector : Filter {
        std::optional<Format> Connect(const Format& input) override { return input; }
        void Receive(const Sample& sample) override { samples.Push(sample); }
        test::Inbox<Sample> samples;
    };
    InstallGeneratedCamera();
    Graph graph;
    auto& camera = graph.Add<Camera>();
    auto& collector = graph.Add<Collector>();
    const std::string id = Camera::List().at(0).id;
    EXPECT_FALSE(camera.Open("another", kPictures));
    ASSERT_TRUE(camera.Open(id, {Subtype::I420, {176, 144}, 60}));
    // Open succeeds even when the request is not met in full, so the format really delivered has
    // to be read from the camera.
    EXPECT_EQ(camera.OutputFormat(), (Format{Subtype::Yuy2, {176, 144}, 30}));

    const Format wanted{Subtype::I420, {200, 100}, 2};
    ASSERT_TRUE(camera.Open(id, wanted) && graph.Connect(camera, collector) && graph.Run());
    EXPECT_EQ(camera.OutputFormat(), wanted);
    EXPECT_EQ(collector.samples.Next().value().Data().size(), wanted.PictureBytes());
    // At 2 pictures a second the second one is due about 500 ms in; the bound leaves 100 ms of
    // slack.
    EXPECT_GE(collector.samples.Next().value().time, 400ms);
}

}  // namespace
}  // namespace ilumerio::graph
