#include "xUtil/MersenneTwister.h"

#include <atomic>
#include <bit>
#include <ctime>

namespace ilumerio {

MersenneTwister::MersenneTwister()
    : m_Engine(Hash(static_cast<uint32_t>(std::time(nullptr)), static_cast<uint32_t>(std::clock()))) {}

uint32_t MersenneTwister::Hash(uint32_t time, uint32_t clock) {
    static std::atomic<uint32_t> counter{0};
    const auto fold = [](uint32_t value) {
        uint32_t hash = 0;
        for (int shift = 0; shift < 32; shift += 8)
            hash = hash * 257 + (value >> shift & 0xFF);
        return hash;
    };
    return (fold(time) + counter++) ^ fold(clock);
}

uint32_t MersenneTwister::RandomUpTo(uint32_t limit) {
    const auto mask = static_cast<uint32_t>((uint64_t{1} << std::bit_width(limit)) - 1);
    for (;;) {
        if (const uint32_t draw = NextUInt32() & mask; draw <= limit) return draw;
    }
}

}  // namespace ilumerio
