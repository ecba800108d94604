#pragma once

#include <cstdint>
#include <random>

namespace ilumerio {

/// MT19937, for choosing ports. It is predictable: keys come from `FillRandom`.
class MersenneTwister {
public:
    /// Seeded from the time, the processor time and a counter, so that no two generators of a process agree.
    MersenneTwister();
    explicit MersenneTwister(uint32_t seed) : m_Engine(seed) {}

    uint32_t NextUInt32() { return static_cast<uint32_t>(m_Engine()); }

    /// Uniform from 0 to `limit` inclusive.
    uint32_t RandomUpTo(uint32_t limit);

private:
    static uint32_t Hash(uint32_t time, uint32_t clock);

    std::mt19937 m_Engine;
};

}  // namespace ilumerio
