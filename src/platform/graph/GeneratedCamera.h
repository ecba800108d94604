#pragma once

#include <cstdint>
#include <string>

#include "platform/graph/Format.h"

namespace ilumerio::graph {

/// A camera without hardware. It shows one colour, with a white square that travels along the top quarter.
struct GeneratedCamera {
    std::string name = "Generated Camera";
    uint32_t colour = 0x2060C0;  ///< 0xRRGGBB.
    Subtype subtype = Subtype::Yuy2;
};

/// Makes it the process's only camera, at all the usual sizes and 5 to 30 pictures a second.
void InstallGeneratedCamera(const GeneratedCamera& camera = {});

}  // namespace ilumerio::graph
