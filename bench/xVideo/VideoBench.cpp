// What an idle receiver of video does, and how long a camera's picture takes to the peer's screen.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <thread>

#include "bench/Compare.h"
#include "platform/graph/Graph.h"
#include "tests/support/Screen.h"
#include "tests/xVideo/Fixtures.h"
#include "xVideo/VideoApi.h"

namespace ilumerio::bench {
namespace {

using namespace std::chrono;

constexpr graph::Format kCamera{graph::Subtype::I420, {352, 288}, 30};
constexpr int kBitRate = 512000;
constexpr int kGop = 32;
constexpr int kPictures = 100;
const VideoEncoding kEncoding{VideoCodecType::H264, kCamera.rate, kBitRate, kGop};
const VideoKey kKey{Bytes(30, 7), VideoKeyType::SrtpSha1Tag80};
constexpr WindowHandle kPeerWindow = 2;

/// The 95th percentile.
double Percentile95(std::vector<double> delays) {
    std::ranges::sort(delays);
    return delays[delays.size() * 95 / 100 - 1];
}

/// The process's wake-ups over a second.
long WakeUpsInASecond() {
    const auto switches = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_nvcsw;
    };
    const long before = switches();
    std::this_thread::sleep_for(1s);
    return switches() - before - 1;  // The sleep's own.
}

/// A thread that waits for datagrams on a socket of its own, and ends at the first.
long BareReceiverWakeUps() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    std::jthread receiver([socket] {
        char datagram[2048];
        bench::DoNotOptimize(recv(socket, datagram, sizeof datagram, 0));
    });
    const long wakeUps = WakeUpsInASecond();
    sendto(socket, "", 0, 0, reinterpret_cast<sockaddr*>(&address), length);
    receiver.join();
    close(socket);
    return wakeUps;
}

void StartReceiver(VideoApi& receiver) {
    receiver.Initialize(false);
    receiver.setKeys(kKey, kKey);
    receiver.setRXVideoResolution(kCamera.size.width, kCamera.size.height, kCamera.rate);
    receiver.configureRXDecoder(kEncoding.codec, kEncoding.payloadType);
    receiver.setRXWindow(kPeerWindow);
    receiver.setRXWindowRect({0, 0, 640, 480});
    if (!receiver.createRXChannel() || !receiver.PlayRX()) std::abort();
}

/// A camera that notes when it took each picture.
struct TimedCamera : graph::CameraDriver {
    struct Stream : graph::CameraStream {
        explicit Stream(TimedCamera& owner) : camera(owner) {}
        graph::Format GetFormat() const override { return kCamera; }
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
        return {{kCamera.subtype, kCamera.size, kCamera.rate, kCamera.rate}};
    }
    std::unique_ptr<graph::CameraStream> Open(const std::string&, const graph::Format&, graph::CameraFault&) override {
        return std::make_unique<Stream>(*this);
    }

    test::Inbox<steady_clock::time_point> taken;
};

/// Milliseconds from each picture taken to the peer's surface, in a call on loopback.
std::vector<double> CameraToScreen() {
    const auto camera = std::make_shared<TimedCamera>();
    graph::SetCameraDriver(camera);
    test::Inbox<steady_clock::time_point> shown;
    const test::Screen screen([&](const test::Screen::Tile& tile) {
        if (tile.window == kPeerWindow) shown.Push(steady_clock::now());
    });
    VideoApi sender, receiver;
    StartReceiver(receiver);
    sender.Initialize(false);
    sender.setKeys(kKey, kKey);
    sender.setCaptureFormat(kCamera.size.width, kCamera.size.height, kCamera.rate, "");
    sender.configureTXEncoder(kEncoding);
    sender.setAddressTX("127.0.0.1", receiver.LocalEndpoint().port);
    if (!sender.createTXChannel() || !sender.PlayTX()) std::abort();

    std::vector<double> delays(kPictures);
    for (double& delay : delays)
        delay = duration<double, std::milli>(shown.Next().value() - camera->taken.Next().value()).count();
    return delays;
}

/// Milliseconds to code each of the same pictures and decode it again with bare libavcodec, at a call's settings:
/// what a picture costs on its way whatever carries it.
std::vector<double> BareCoding() {
    using Context =
        std::unique_ptr<AVCodecContext, decltype([](AVCodecContext* context) { avcodec_free_context(&context); })>;
    const Context encoder(avcodec_alloc_context3(avcodec_find_encoder_by_name("libx264")));
    const Context decoder(avcodec_alloc_context3(avcodec_find_decoder_by_name("h264")));
    const auto [width, height] = kCamera.size;
    encoder->width = width;
    encoder->height = height;
    encoder->bit_rate = kBitRate;
    encoder->time_base = {1, kCamera.rate};
    encoder->gop_size = encoder->keyint_min = kGop;
    encoder->max_b_frames = 0;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->me_range = 16;
    encoder->qmin = 1;
    encoder->qmax = 30;
    encoder->max_qdiff = 1;
    encoder->qcompress = 0.6F;
    encoder->refs = 3;
    encoder->trellis = 1;
    encoder->thread_count = decoder->thread_count = 1;
    av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
    av_opt_set(encoder->priv_data, "profile", "baseline", 0);
    av_opt_set(encoder->priv_data, "direct-pred", "spatial", 0);
    av_opt_set_int(encoder->priv_data, "slice-max-size", 1000, 0);
    if (avcodec_open2(encoder.get(), nullptr, nullptr) < 0 || avcodec_open2(decoder.get(), nullptr, nullptr) < 0)
        std::abort();

    AVFrame* picture = av_frame_alloc();
    AVFrame* decoded = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    av_frame_get_buffer(picture, 0);
    std::vector<double> delays;
    for (int index = 0; index < kPictures; ++index) {
        const Bytes pixels = test::BusyPicture(index, kCamera.size);
        const auto start = steady_clock::now();
        av_frame_make_writable(picture);
        const uint8_t* plane = pixels.data();
        for (int which = 0; which < 3; ++which) {
            const int shift = which ? 1 : 0;
            for (int row = 0; row < height >> shift; ++row, plane += width >> shift)
                std::copy_n(plane, width >> shift, picture->data[which] + row * picture->linesize[which]);
        }
        picture->pts = index;
        avcodec_send_frame(encoder.get(), picture);
        while (avcodec_receive_packet(encoder.get(), packet) >= 0) {
            avcodec_send_packet(decoder.get(), packet);
            av_packet_unref(packet);
        }
        while (avcodec_receive_frame(decoder.get(), decoded) >= 0) {
        }
        delays.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    }
    av_frame_free(&picture);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    return delays;
}

long ReceiverWakeUps() {
    const test::Screen screen([](const test::Screen::Tile&) {});
    VideoApi receiver;
    StartReceiver(receiver);
    return WakeUpsInASecond();
}

}  // namespace
}  // namespace ilumerio::bench

int main() {
    using namespace ilumerio::bench;
    const long bare = BareReceiverWakeUps();
    Report("video: wake-ups of an idle receiver, against a bare receiving thread", ReceiverWakeUps(), bare, "/s",
           "ours <= reference + 5");
    Report("video: camera to the peer's surface, against bare coding, 95th percentile", Percentile95(CameraToScreen()),
           Percentile95(BareCoding()), "ms", "ours <= reference + 20 ms");
}
