#pragma once

#include <array>
#include <cstdint>

/// The two companding laws of ITU-T G.711, as tables.
namespace ilumerio::g711 {

struct Law {
    uint8_t encode(int16_t sample) const { return codes[static_cast<uint16_t>(sample) >> 2]; }
    int16_t decode(uint8_t code) const { return samples[code]; }

    std::array<uint8_t, 16384> codes;
    std::array<int16_t, 256> samples;
};

extern const Law kMuLaw;
extern const Law kALaw;

/// Loudness on the µ-law scale: 0 for a mean magnitude up to 3, and 127 at full scale.
inline uint32_t LogLevel(uint32_t meanMagnitude) {
    return kMuLaw.encode(static_cast<int16_t>(meanMagnitude)) ^ 0xFFU;
}

}  // namespace ilumerio::g711
