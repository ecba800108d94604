/*
 * Writes and reads a cursor as a rectangle whose position is the hot spot, followed by the picture
 * and then a mask of the visible pixels. Shapes of only black, white and transparent pixels can go
 * as two bitmaps, others need the viewer's pixel format. Both directions must keep the same order
 * of colours, picture and mask.
 */
#include "sharing/encoding/CursorCoding.h"

namespace ilumerio::sharing {
namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

/// Sets the pixels whose bit is 0 to `colour`.
bool ReadBitmap(StreamReader& in, Image& image, uint32_t colour) {
    for (int y = 0; y < image.height; ++y) {
        const ByteView row = in.Take(BitmapRowSize(image.width));
        if (!in.Ok()) return false;
        for (int x = 0; x < image.width; ++x) {
            if (!BitAt(row, x)) *image.At(x, y) = colour;
        }
    }
    return true;
}

}  // namespace

bool WriteCursorShape(ByteWriter& out, const CursorImage& shape, const EncoderSettings& settings) {
    const Image& image = shape.image;
    // A pixel of 0 is transparent. An empty image passes this test too, which is why the size
    // check below asks for pixels.
    const bool twoColours = settings.xCursor && std::ranges::all_of(image.pixels, [](uint32_t pixel) {
                                return pixel == 0 || pixel == kBlack || pixel == kWhite;
                            });
    const bool fits = !image.pixels.empty() && std::max(image.width, image.height) <= kMaxCursorSide;
    if (!fits || !(twoColours || settings.richCursor)) {
        // An empty rectangle has no data after it, and ReadCursorShape turns it into an empty
        // shape.
        RectHeader{{}, settings.xCursor ? Encoding::XCursor : Encoding::RichCursor}.Write(out);
        return false;
    }

    const Rect area = Rect::At(shape.hotSpot.x, shape.hotSpot.y, image.width, image.height);
    RectHeader{area, twoColours ? Encoding::XCursor : Encoding::RichCursor}.Write(out);
    Bytes data;
    if (twoColours) {
        out.U24(kBlack).U24(kWhite);
        // Transparent pixels get a 1 here like black ones, which does no harm since the mask hides
        // them.
        AppendBitmap(image.pixels, image.width, data, [](uint32_t pixel) { return pixel != kWhite; });
    } else {
        const PixelTranslator translator(settings.format);
        std::vector<uint32_t> pixels;
        translator.Translate(image, image.Bounds(), pixels);
        PixelLayout::Plain(translator.Format()).Append(pixels, data);
    }
    AppendBitmap(image.pixels, image.width, data, [](uint32_t pixel) { return pixel != 0; });
    out.Append(data);
    return true;
}

std::optional<CursorImage> ReadCursorShape(StreamReader& in, const RectHeader& header, const PixelFormat& format) {
    const Rect& area = header.area;
    if (area.IsEmpty()) return CursorImage{};
    if (std::max(area.Width(), area.Height()) > kMaxCursorSide) return std::nullopt;

    CursorImage shape{Image(area.Width(), area.Height()),
                      {std::min(area.left, area.Width() - 1), std::min(area.top, area.Height() - 1)}};
    if (header.encoding == Encoding::XCursor) {
        ByteReader colours = in.Fields(6);
        // All pixels start in the first colour, and the bitmap then puts the second colour where
        // its bits are 0. The order matches that of the writer, black before white.
        std::ranges::fill(shape.image.pixels, desktop::kOpaque | colours.U24());
        ReadBitmap(in, shape.image, desktop::kOpaque | colours.U24());
    } else if (const ByteView data = in.Take(area.Area() * format.BytesPerPixel()); in.Ok()) {
        PixelLayout::Plain(format).LoadColours(data, shape.image.pixels);
    }
    // The mask has to come last, since it clears pixels that the picture has already filled.
    if (!ReadBitmap(in, shape.image, 0)) return std::nullopt;
    return shape;
}

}  // namespace ilumerio::sharing
