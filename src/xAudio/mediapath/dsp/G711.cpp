/*
 * Fills the tables of both laws at compile time from the arithmetic below, so that a conversion at
 * run time is a single lookup.
 */
#include "xAudio/mediapath/dsp/G711.h"

#include <algorithm>
#include <bit>

namespace ilumerio::g711 {
namespace {

// A code is a sign, a 3-bit segment and a 4-bit step, with some bits inverted for the line's sake.
constexpr int kSign = 0x80;
constexpr int kMuBias = 0x84;
constexpr int kMuInverted = 0xFF;
constexpr int kAInverted = 0x55;

constexpr int Segment(int magnitude) {
    // Magnitudes below 256 share segment 0, and each further doubling adds one, up to 7 for 15
    // bits.
    return std::max(static_cast<int>(std::bit_width(static_cast<unsigned>(magnitude))) - 8, 0);
}

constexpr int EncodeMu(int sample) {
    // The cap keeps a loud sample plus bias within 15 bits, and so within segment 7. For example,
    // 1000 becomes 1132: segment 3, step 1, which decodes to 988.
    const int biased = std::min((sample < 0 ? -sample : sample) + kMuBias, 0x7FFF);
    const int segment = Segment(biased);
    return ((sample < 0 ? kSign : 0) | segment << 4 | (biased >> (segment + 3) & 0xF)) ^ kMuInverted;
}

constexpr int DecodeMu(int code) {
    code ^= kMuInverted;
    const int magnitude = ((((code & 0xF) << 3) + kMuBias) << (code >> 4 & 7)) - kMuBias;
    return code & kSign ? -magnitude : magnitude;
}

constexpr int EncodeA(int sample) {
    // The extra -1 folds -32768 onto 32767, which still fits 15 bits.
    const int magnitude = sample < 0 ? -sample - 1 : sample;
    const int segment = Segment(magnitude);
    // Segments 0 and 1 have steps of the same size, hence the shared shift.
    return ((sample < 0 ? 0 : kSign) | segment << 4 | (magnitude >> (std::max(segment, 1) + 3) & 0xF)) ^ kAInverted;
}

constexpr int DecodeA(int code) {
    code ^= kAInverted;
    const int segment = code >> 4 & 7;
    const int step = ((code & 0xF) << 4) + 8;
    const int magnitude = segment == 0 ? step : (step + 0x100) << (segment - 1);
    return code & kSign ? magnitude : -magnitude;
}

constexpr Law Tabulate(int (*encode)(int), int (*decode)(int)) {
    Law law{};
    // The cast restores the sign that the index lost: slot 8192 stands for -32768.
    for (size_t i = 0; i < law.codes.size(); ++i)
        law.codes[i] = static_cast<uint8_t>(encode(static_cast<int16_t>(i << 2)));
    for (size_t code = 0; code < law.samples.size(); ++code)
        law.samples[code] = static_cast<int16_t>(decode(static_cast<int>(code)));
    return law;
}

}  // namespace

constinit const Law kMuLaw = Tabulate(EncodeMu, DecodeMu);
constinit const Law kALaw = Tabulate(EncodeA, DecodeA);

}  // namespace ilumerio::g711
