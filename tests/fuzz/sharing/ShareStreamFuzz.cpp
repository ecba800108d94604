// Either end's stream of a share: the first byte picks the end that reads it and, for a viewer, its pixel format. A
// viewer reads the opening message and then updates with every kind of rectangle and cursor shape.

#include <cstdlib>

#include "sharing/protocol/ViewerMessages.h"
#include "sharing/viewer/ServerMessageReader.h"

namespace {

using namespace ilumerio;
using namespace ilumerio::sharing;

struct Surface final : ViewerSurface {
    explicit Surface(const ViewerPictureBuffer& picture) : picture(picture) {}

    void Resized(int, int) override {}
    void Invalidate(int x, int y, int width, int height) override {
        if (!picture.Bounds().Contains(Rect::At(x, y, width, height))) std::abort();
    }
    void UpdateComplete() override {}
    void SetClipboard(const std::string&) override {}
    void Bell() override {}

    const ViewerPictureBuffer& picture;
};

const PixelFormat kFormats[] = {
    {},
    {.bitsPerPixel = 16, .depth = 16, .channels = {{{63, 0}, {31, 6}, {31, 11}}}},
    {.bitsPerPixel = 8, .depth = 8, .channels = {{{7, 0}, {7, 3}, {3, 6}}}},
    {.bitsPerPixel = 32, .depth = 32, .bigEndian = true, .channels = {{{1023, 20}, {1023, 10}, {1023, 0}}}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ByteView rest(data + 1, size - 1);
    // Small pieces, so that every message meets the ends of reads.
    StreamReader in([&](std::span<uint8_t> room) {
        const size_t count = std::min({room.size(), rest.size(), size_t{7}});
        std::copy_n(rest.begin(), count, room.begin());
        rest = rest.subspan(count);
        return count > 0 ? static_cast<int>(count) : -1;
    });

    if (data[0] & 0x80) {
        while (ReadViewerMessage(in)) {
        }
        return 0;
    }
    const PixelFormat& format = kFormats[data[0] % std::size(kFormats)];
    if (!ServerInit::Read(in)) return 0;
    ViewerPictureBuffer picture;
    picture.Resize(64, 48);
    Surface surface(picture);
    ServerMessageReader reader(in, format, picture, surface);
    while (reader.ReadMessage()) {
    }
    return 0;
}
