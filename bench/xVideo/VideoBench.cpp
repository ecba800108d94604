// What a picture costs the sender, how long it takes to the peer's screen, and what an idle receiver does.

#include <sys/resource.h>

#include <fstream>

#include "bench/Compare.h"
#include "platform/graph/Graph.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/xVideo/Fixtures.h"
#include "xUtil/text/FormatString.h"
#include "xVideo/VideoApi.h"
#include "xVideo/filters/CodecFilters.h"
#include "xVideo/filters/ColorSpaceFilter.h"
#include "xVideo/filters/StreamOutFilter.h"

namespace ilumerio::bench {
namespace {

using namespace std::chrono;

constexpr graph::Format kCamera{graph::Subtype::Yuy2, {352, 288}, 30};
constexpr int kPictures = 300;
constexpr int kBitRate = 512000;
constexpr int kGop = 32;

rusage Usage(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage;
}

/// Milliseconds of processor time, the least of three runs.
template <typename Work>
double ProcessorTime(int who, Work work) {
    const auto used = [who] {
        const rusage usage = Usage(who);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double before = used();
        work();
        least = std::min(least, used() - before);
    }
    return least;
}

struct Film : graph::Filter {
    Film() { SetOutputFormat(kCamera); }
    using Filter::Deliver;
};

void CompareSending(VideoCodecType codec, const char* ffmpegCodec, const std::vector<graph::Sample>& pictures,
                    const std::string& path) {
    const test::Station home, peer;
    const double ours = ProcessorTime(RUSAGE_SELF, [&] {
        graph::Graph graph;
        auto& film = graph.Add<Film>();
        auto& converter = graph.Add<ColorSpaceFilter>();
        auto& encoder = graph.Add<VideoEncoderFilter>(CodecSettings{codec, kCamera.size, 30, 30, kBitRate, kGop});
        auto& out = graph.Add<StreamOutFilter>(RtpTransportSettings{&home.socket, peer.Address(), nullptr, codec});
        if (!graph.Connect(film, converter) || !graph.Connect(converter, encoder) || !graph.Connect(encoder, out) ||
            !graph.Run())
            std::abort();
        for (const graph::Sample& picture : pictures)
            film.Deliver(picture);
    });

    const auto ffmpeg = [&](int count) {
        const std::string command = FormatString(
            "ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuyv422 -s cif -r 30 -i %s -frames:v %d -threads 1 "
            "-pix_fmt yuv420p -b:v %d -g %d -keyint_min %d -bf 0 -me_range 16 -qmin 1 -qmax 30 -qdiff 1 -qcomp 0.6 "
            "-refs 3 -trellis 1 -c:v %s -f rtp 'rtp://%s?pkt_size=1372' >/dev/null",
            path, count, kBitRate, kGop, kGop, ffmpegCodec, peer.Address().ToString());
        return ProcessorTime(RUSAGE_CHILDREN, [&] {
            if (std::system(command.c_str()) != 0) std::abort();
        });
    };
    // Its start-up is not the work of a picture.
    Report("video: convert, encode and send a CIF picture, " + VideoCodecName(codec), ours / kPictures,
           (ffmpeg(kPictures) - ffmpeg(1)) / (kPictures - 1), "ms", "ratio <= 1.3");
}

void CompareSending() {
    const test::TempFolder folder;
    const std::string path = folder.Path("camera.yuy2");
    std::vector<graph::Sample> pictures;
    std::ofstream file(path, std::ios::binary);
    for (int index = 0; index < kPictures; ++index) {
        const Bytes luma = test::BusyPicture(index, kCamera.size);
        Bytes packed(kCamera.PictureBytes(), 128);
        for (size_t pixel = 0; pixel < packed.size() / 2; ++pixel)
            packed[2 * pixel] = luma[pixel];
        file << AsText(packed);
        pictures.emplace_back(std::move(packed));
    }
    file.close();
    CompareSending(VideoCodecType::H263Plus, "h263p -ps 1000", pictures, path);
    CompareSending(VideoCodecType::Mpeg4, "mpeg4", pictures, path);
    CompareSending(VideoCodecType::H264,
                   "libx264 -tune zerolatency -profile:v baseline -direct-pred spatial -slice-max-size 1000", pictures,
                   path);
}

/// A camera that notes when it took each picture.
struct TimedCamera : graph::CameraDriver {
    struct Stream : graph::CameraStream {
        explicit Stream(TimedCamera& owner) : camera(owner) {}
        graph::Format GetFormat() const override { return {graph::Subtype::I420, kCamera.size, kCamera.rate}; }
        Result Read(Bytes& picture) override {
            std::this_thread::sleep_for(graph::FrameDuration(kCamera.rate));
            picture = test::BusyPicture(index++, kCamera.size);
            camera.taken.Push(steady_clock::now());
            return Result::Picture;
        }
        TimedCamera& camera;
        int index = 0;
    };

    std::vector<graph::CameraInfo> List() override { return {{"Timed", "1"}}; }
    std::vector<graph::CameraMode> Formats(const std::string&) override {
        return {{graph::Subtype::I420, kCamera.size, kCamera.rate, kCamera.rate}};
    }
    std::unique_ptr<graph::CameraStream> Open(const std::string&, const graph::Format&, graph::CameraFault&) override {
        return std::make_unique<Stream>(*this);
    }

    test::Inbox<steady_clock::time_point> taken;
};

void MeasureCall() {
    constexpr WindowHandle kPeerWindow = 2;
    const auto camera = std::make_shared<TimedCamera>();
    graph::SetCameraDriver(camera);
    test::Inbox<steady_clock::time_point> shown;
    const test::Screen screen([&](const test::Screen::Tile& tile) {
        if (tile.window == kPeerWindow) shown.Push(steady_clock::now());
    });

    const VideoEncoding encoding{VideoCodecType::H264, kCamera.rate, kBitRate, kGop};
    const VideoKey key{Bytes(30, 7), VideoKeyType::SrtpSha1Tag80};
    VideoApi sender, receiver;
    receiver.Initialize(false);
    receiver.setKeys(key, key);
    receiver.setRXVideoResolution(kCamera.size.width, kCamera.size.height, kCamera.rate);
    receiver.configureRXDecoder(encoding.codec, encoding.payloadType);
    receiver.setRXWindow(kPeerWindow);
    receiver.setRXWindowRect({0, 0, 640, 480});
    if (!receiver.createRXChannel() || !receiver.PlayRX()) std::abort();

    const long switches = Usage(RUSAGE_SELF).ru_nvcsw;
    std::this_thread::sleep_for(1s);
    Report("video: wake-ups of an idle receiver, against a 1 ms poll", Usage(RUSAGE_SELF).ru_nvcsw - switches, 1000,
           "/s", "ratio <= 0.01");

    sender.Initialize(false);
    sender.setKeys(key, key);
    sender.setCaptureFormat(kCamera.size.width, kCamera.size.height, kCamera.rate, "");
    sender.configureTXEncoder(encoding);
    sender.setAddressTX("127.0.0.1", receiver.LocalEndpoint().port);
    if (!sender.createTXChannel() || !sender.PlayTX()) std::abort();

    std::vector<double> delays(100);
    for (double& delay : delays)
        delay = duration<double, std::milli>(shown.Next().value() - camera->taken.Next().value()).count();
    std::ranges::sort(delays);
    Report("video: camera to the peer's surface, 95th percentile", delays[94], 1000.0 / kCamera.rate + 20, "ms",
           "ratio <= 1");
}

}  // namespace
}  // namespace ilumerio::bench

int main() {
    ilumerio::bench::CompareSending();
    ilumerio::bench::MeasureCall();
}
