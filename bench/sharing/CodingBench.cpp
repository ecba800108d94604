// A full-HD update coded by the sharing side, against bare zlib on the bytes that it compresses, at the same levels,
// and bare libjpeg coding the same pieces of the same desktop image at the quality that a viewer asks for.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>

// After <cstdio>, which it needs.
#include <jpeglib.h>
#include <zlib.h>

#include "bench/Compare.h"
#include "sharing/encoding/CompressedEncoder.h"
#include "sharing/encoding/CompressedFormat.h"
#include "xUtil/ByteReader.h"

using namespace ilumerio;
using namespace ilumerio::sharing;

namespace {

/// The encoder's calls to zlib, noted while `noting` is set, each with the stream it went to and that stream's
/// settings.
struct Call {
    z_streamp stream;
    int level;
    int strategy;
    Bytes data;
};
std::vector<Call> calls;
std::map<z_streamp, std::pair<int, int>> settings;
bool noting = false;

}  // namespace

// The linker sends the program's calls of each of these to its __wrap_ twin.
extern "C" {
int __real_deflate(z_streamp stream, int flush);
int __real_deflateInit2_(z_streamp, int, int, int, int, int, const char*, int);
int __real_deflateParams(z_streamp, int, int);

int __wrap_deflate(z_streamp stream, int flush) {
    if (noting) {
        const auto [level, strategy] = settings[stream];
        calls.push_back({stream, level, strategy, Bytes(stream->next_in, stream->next_in + stream->avail_in)});
    }
    return __real_deflate(stream, flush);
}

int __wrap_deflateInit2_(z_streamp stream, int level, int method, int bits, int memory, int strategy,
                         const char* version, int size) {
    settings[stream] = {level, strategy};
    return __real_deflateInit2_(stream, level, method, bits, memory, strategy, version, size);
}

int __wrap_deflateParams(z_streamp stream, int level, int strategy) {
    settings[stream] = {level, strategy};
    return __real_deflateParams(stream, level, strategy);
}
}

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kJpegQuality = 60;

/// A desktop: a plain background, windows of text, and a photograph.
Image Desktop() {
    std::mt19937 random(7);
    Image image(kWidth, kHeight, 0x205080);
    for (int window = 0; window < 4; ++window) {
        const Rect area = Rect::At(100 + 420 * window, 80 + 60 * window, 400, 500);
        image.Fill(area, 0xFFFFFF);
        for (int y = area.top + 20; y < area.bottom; y += 16) {
            for (int x = area.left + 8; x < area.right - 8; ++x) {
                for (int row = y; row < y + 9; ++row)
                    if (random() % 3 == 0) *image.At(x, row) = 0x202020;
            }
        }
    }
    for (int y = 700; y < kHeight; ++y) {
        for (int x = 0; x < 900; ++x)
            *image.At(x, y) = (x / 4 + random() % 9) << 16 | (y / 5 + random() % 9) << 8 | (x + y) / 8;
    }
    return image;
}

/// Bare zlib streams that take the calls noted, one stream for each of the encoder's.
class BareZlib {
public:
    explicit BareZlib(std::vector<Call> calls) : m_Calls(std::move(calls)) {
        for (const Call& call : m_Calls)
            m_Streams.try_emplace(call.stream);
    }
    ~BareZlib() {
        for (auto& [_, stream] : m_Streams)
            if (stream.level) deflateEnd(&stream.zlib);
    }

    void Compress() {
        for (const Call& call : m_Calls) {
            Stream& stream = m_Streams[call.stream];
            if (!stream.level) {
                deflateInit2(&stream.zlib, call.level, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL, call.strategy);
            } else if (stream.level != call.level || stream.strategy != call.strategy) {
                deflateParams(&stream.zlib, call.level, call.strategy);
            }
            stream.level = call.level;
            stream.strategy = call.strategy;
            m_Out.resize(compressBound(call.data.size()));
            stream.zlib.next_in = const_cast<uint8_t*>(call.data.data());
            stream.zlib.avail_in = call.data.size();
            stream.zlib.next_out = m_Out.data();
            stream.zlib.avail_out = m_Out.size();
            deflate(&stream.zlib, Z_SYNC_FLUSH);
        }
    }

private:
    struct Stream {
        z_stream zlib{};
        std::optional<int> level;
        int strategy = 0;
    };
    std::vector<Call> m_Calls;
    std::map<z_streamp, Stream> m_Streams;
    Bytes m_Out;
};

/// Codes each piece straight from the desktop's rows, which libjpeg takes in their own layout, into memory that lasts
/// from piece to piece, as our encoder does.
void BareJpeg(const Image& desktop, std::span<const Rect> pieces, Bytes& room) {
    for (const Rect& piece : pieces) {
        jpeg_compress_struct codec{};
        jpeg_error_mgr errors{};
        codec.err = jpeg_std_error(&errors);
        jpeg_create_compress(&codec);
        // Room for the piece in full colour, which a JPEG image of it never needs.
        room.resize(std::max(room.size(), static_cast<size_t>(piece.Area()) * 3));
        unsigned char* out = room.data();
        unsigned long size = room.size();
        jpeg_mem_dest(&codec, &out, &size);
        codec.image_width = piece.Width();
        codec.image_height = piece.Height();
        codec.input_components = 4;
        codec.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&codec);
        jpeg_set_quality(&codec, kJpegQuality, TRUE);
        jpeg_start_compress(&codec, TRUE);
        while (codec.next_scanline < codec.image_height) {
            const uint32_t* pixels = desktop.At(piece.left, piece.top + static_cast<int>(codec.next_scanline));
            auto* row = reinterpret_cast<JSAMPLE*>(const_cast<uint32_t*>(pixels));
            jpeg_write_scanlines(&codec, &row, 1);
        }
        jpeg_finish_compress(&codec);
        jpeg_destroy_compress(&codec);
        // libjpeg moves the image to memory of its own only when the room given was too small.
        if (out != room.data()) std::abort();
    }
}

/// The pieces of one update, which must all have gone as JPEG images.
std::vector<Rect> JpegPieces(const std::vector<Bytes>& rectangles) {
    std::vector<Rect> pieces;
    for (const Bytes& rectangle : rectangles) {
        ByteReader header(rectangle);
        const int left = header.U16(), top = header.U16(), width = header.U16(), height = header.U16();
        if (header.U32() != static_cast<uint32_t>(Encoding::Compressed) || header.U8() != kJpegControl) std::abort();
        pieces.push_back(Rect::At(left, top, width, height));
    }
    return pieces;
}

}  // namespace

int main() {
    const Image desktop = Desktop();
    const Rect whole{0, 0, kWidth, kHeight};
    size_t written = 0;
    std::vector<Bytes>* noted = nullptr;
    const auto sink = [&](ByteView bytes) {
        written += bytes.size();
        if (noted) noted->emplace_back(bytes.begin(), bytes.end());
    };

    // A party's encoder lives as long as the party, and its zlib streams go on from one update to the next.
    CompressedEncoder encoder(sink);
    encoder.Configure({.lastRect = true});
    encoder.Encode(desktop, whole);
    noting = true;
    encoder.Encode(desktop, whole);
    noting = false;
    BareZlib bare(std::move(calls));
    bench::Compare(
        "A full-HD update, lossless, against bare zlib on the same bytes", "ratio <= 1.5",
        [&] { encoder.Encode(desktop, whole); }, [&] { bare.Compress(); });

    // The update goes in pieces of at most 65,536 pixels, each a JPEG image of its own.
    const Rect photo{0, 700, 900, kHeight};
    encoder.Configure({.quality = 6, .lastRect = true});
    std::vector<Bytes> rectangles;
    noted = &rectangles;
    encoder.Encode(desktop, photo);
    noted = nullptr;
    const std::vector<Rect> pieces = JpegPieces(rectangles);
    Bytes room;
    bench::Compare(
        "A photograph in an update, at quality 6, against bare libjpeg at 60", "ratio <= 1.5",
        [&] { encoder.Encode(desktop, photo); }, [&] { BareJpeg(desktop, pieces, room); });
    bench::DoNotOptimize(written);
}
