// What decoding a film's first picture costs at the least: the milliseconds from opening the file with libavformat to
// the first picture that libavcodec gives on one thread, the best of several openings. In process, so that no
// program's start-up has to be taken off.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/system/Handle.h"

using namespace ilumerio;

namespace {

using Input = Handle<AVFormatContext, avformat_close_input>;

/// False when the file holds no picture that decodes.
bool DecodeFirstPicture(const char* path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path, nullptr, nullptr) < 0) return false;
    const Input input(opened);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) return false;
    const Handle<AVCodecContext, avcodec_free_context> decoder(avcodec_alloc_context3(codec));
    decoder->thread_count = 1;
    if (avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return false;
    }
    const Handle<AVPacket, av_packet_free> packet(av_packet_alloc());
    const Handle<AVFrame, av_frame_free> frame(av_frame_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream;
        if (ours && avcodec_send_packet(decoder.get(), packet.get()) < 0) return false;
        av_packet_unref(packet.get());
        if (ours && avcodec_receive_frame(decoder.get(), frame.get()) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    constexpr int kOpenings = 9;
    if (argc != 2) return 2;
    double best = INFINITY;
    for (int opening = 0; opening < kOpenings; ++opening) {
        const auto start = steady_clock::now();
        if (!DecodeFirstPicture(argv[1])) return 1;
        best = std::min(best, duration<double, std::milli>(steady_clock::now() - start).count());
    }
    std::printf("%g\n", best);
}
