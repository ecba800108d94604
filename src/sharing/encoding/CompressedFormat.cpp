/*
 * Holds the length coding and the gradient prediction, each with its inverse beside it, so that a
 * change to one direction must be matched in the other.
 */
#include "sharing/encoding/CompressedFormat.h"

namespace ilumerio::sharing {
namespace {

constexpr uint8_t kMoreFollows = 0x80;

}  // namespace

// Seven bits go in each of the first two bytes and eight in the third, so lengths up to 4194303
// fit. 300 becomes 0xAC 0x02.
void WriteCompactLength(ByteWriter& out, size_t length) {
    for (int i = 0; i < 2 && length >= kMoreFollows; ++i, length >>= 7)
        out.U8(length | kMoreFollows);
    out.U8(length);
}

size_t ReadCompactLength(StreamReader& in) {
    size_t length = 0;
    for (const int shift : {0, 7}) {
        const uint8_t byte = in.U8();
        length |= (byte & ~kMoreFollows) << shift;
        if (!(byte & kMoreFollows)) return length;
    }
    return length | in.U8() << 14;
}

void GradientFilter::Filter(std::span<uint32_t> row, bool undo) {
    std::array<int, 3> left{};
    std::array<int, 3> aboveLeft{};
    for (size_t x = 0; x < row.size(); ++x) {
        uint32_t result = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            const PixelFormat::Channel channel = m_Format.channels[i];
            // Neighbours outside the piece count as 0. With left 200, above 100 and above left 80,
            // the prediction is 220.
            const int prediction = std::clamp<int>(left[i] + m_Above[x][i] - aboveLeft[i], 0, channel.maximum);
            const int input = channel.Of(row[x]);
            // The mask makes the error wrap: for input 10 and prediction 220 with maximum 255,
            // -210 becomes 46, and undoing gives 266, which wraps to 10.
            const int output = (undo ? input + prediction : input - prediction) & channel.maximum;
            // The old value above must be saved before the next line replaces it with this row's,
            // which the row below will need.
            aboveLeft[i] = m_Above[x][i];
            left[i] = m_Above[x][i] = undo ? output : input;
            result |= static_cast<uint32_t>(output) << channel.shift;
        }
        row[x] = result;
    }
}

}  // namespace ilumerio::sharing
