#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/graph/Format.h"

namespace ilumerio::graph {

/// Converts raw pictures to another subtype and size. Keep the object: a change of formats is the costly part.
class Scaler {
public:
    Scaler();
    ~Scaler();

    /// False when a length is not that of its format's picture.
    bool Scale(const Format& from, std::span<const uint8_t> picture, const Format& to, std::span<uint8_t> result);

private:
    struct Setup;
    std::unique_ptr<Setup> m_Setup;
};

}  // namespace ilumerio::graph
