/*
 * Turns camera pictures into packed I420 and scales them, returning a new buffer each time. The
 * converters share one picture type that knows where the planes lie. Chroma is made once for each
 * block of two by two pixels, which is why rows are taken in pairs and sizes must be even.
 */
#include "xVideo/codec/ColourConversion.h"

#include <algorithm>

namespace ilumerio {
namespace {

// The luma plane is followed by U and then V, each a quarter of its size. For 176 x 144, U begins
// at 25344, V at 31680, and the whole takes 38016 bytes.
struct I420Picture {
    explicit I420Picture(graph::Size size)
        : width(size.width), height(size.height), area(width * height), bytes(area * 3 / 2) {}

    uint8_t* Y(size_t row = 0) { return bytes.data() + row * width; }
    // Takes the number of a luma row: rows 0 and 1 share the first chroma row, 2 and 3 the second.
    uint8_t* U(size_t row = 0) { return bytes.data() + area + row / 2 * (width / 2); }
    uint8_t* V(size_t row = 0) { return U(row) + area / 4; }

    // Members are initialised in this order, and the area needs width and height, as the buffer
    // needs the area.
    size_t width, height, area;
    Bytes bytes;
};

// The row loops are written so that the compiler can use vector instructions.

void TakeLuma(const uint8_t* __restrict source, uint8_t* __restrict luma, size_t count) {
    for (size_t x = 0; x < count; ++x)
        luma[x] = source[2 * x];
}

void TakeChroma(const uint8_t* __restrict upper, const uint8_t* __restrict lower, uint8_t* __restrict u,
                uint8_t* __restrict v, size_t count) {
    // Four bytes hold two pixels as Y, U, Y, V. The two rows are averaged with halves rounded up,
    // so 100 and 101 give 101.
    for (size_t x = 0; x < count; ++x) {
        u[x] = static_cast<uint8_t>((upper[4 * x + 1] + lower[4 * x + 1] + 1) / 2);
        v[x] = static_cast<uint8_t>((upper[4 * x + 3] + lower[4 * x + 3] + 1) / 2);
    }
}

void ScalePlane(const uint8_t* source, graph::Size from, uint8_t* target, graph::Size to) {
    // In enlarging, a box would be empty: it then takes the nearest sample.
    const auto box = [](int index, int sourceLength, int length) {
        // From 352 to 176 samples, index 5 covers 10 and 11. From 160 to 176, index 1 would cover
        // 0 up to 0, so the end is raised to 1.
        const int first = index * sourceLength / length;
        return std::pair(first, std::max(first + 1, (index + 1) * sourceLength / length));
    };
    for (int y = 0; y < to.height; ++y) {
        const auto [top, bottom] = box(y, from.height, to.height);
        for (int x = 0; x < to.width; ++x) {
            const auto [left, right] = box(x, from.width, to.width);
            int sum = 0;
            for (int row = top; row < bottom; ++row)
                for (int column = left; column < right; ++column)
                    sum += source[row * from.width + column];
            *target++ = static_cast<uint8_t>(sum / ((bottom - top) * (right - left)));
        }
    }
}

}  // namespace

Bytes ConvertYuy2ToI420(ByteView source, graph::Size size) {
    I420Picture picture(size);
    const size_t stride = picture.width * 2;
    TakeLuma(source.data(), picture.Y(), picture.area);
    for (size_t row = 0; row < picture.height; row += 2) {
        const uint8_t* upper = &source[row * stride];
        TakeChroma(upper, upper + stride, picture.U(row), picture.V(row), picture.width / 2);
    }
    // A member of a local object is not moved implicitly on return, so without the move the
    // picture would be copied.
    return std::move(picture.bytes);
}

Bytes ConvertRgb24ToI420(ByteView source, graph::Size size) {
    I420Picture picture(size);
    for (size_t row = 0; row < picture.height; row += 2) {
        for (size_t x = 0; x < picture.width; x += 2) {
            int blue = 0, green = 0, red = 0;
            for (size_t corner = 0; corner < 4; ++corner) {
                const size_t y = row + corner / 2;
                const size_t column = x + corner % 2;
                // Counts rows from the bottom, as the source stores them, and assumes no padding
                // between rows.
                const uint8_t* pixel = source.data() + ((picture.height - 1 - y) * picture.width + column) * 3;
                // Luma spans 16 to 235: the weights add up to 220, so white gives (220 * 255 >> 8)
                // + 16 = 235.
                picture.Y(y)[column] =
                    static_cast<uint8_t>(((66 * pixel[2] + 129 * pixel[1] + 25 * pixel[0]) >> 8) + 16);
                blue += pixel[0];
                green += pixel[1];
                red += pixel[2];
            }
            // The sums cover four pixels, so the shift is 10 rather than 8. The weights cancel out
            // for grey, which gives 128.
            picture.U(row)[x / 2] = static_cast<uint8_t>(((112 * blue - 74 * green - 38 * red) >> 10) + 128);
            picture.V(row)[x / 2] = static_cast<uint8_t>(((112 * red - 94 * green - 18 * blue) >> 10) + 128);
        }
    }
    return std::move(picture.bytes);
}

Bytes ConvertYv12ToI420(ByteView source, graph::Size size) {
    I420Picture picture(size);
    std::ranges::copy(source.first(picture.bytes.size()), picture.Y());
    // YV12 stores V before U, so the two chroma planes trade places.
    std::swap_ranges(picture.U(), picture.V(), picture.V());
    return std::move(picture.bytes);
}

Bytes ScaleI420(ByteView source, graph::Size from, graph::Size to) {
    const auto half = [](graph::Size size) { return graph::Size{size.width / 2, size.height / 2}; };
    const size_t area = static_cast<size_t>(from.width) * from.height;
    I420Picture picture(to);
    ScalePlane(source.data(), from, picture.Y(), to);
    // Chroma planes are scaled on their own at half the width and height; scaling across plane
    // borders would mix colours with brightness.
    ScalePlane(&source[area], half(from), picture.U(), half(to));
    ScalePlane(&source[area + area / 4], half(from), picture.V(), half(to));
    return std::move(picture.bytes);
}

}  // namespace ilumerio
