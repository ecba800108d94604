#pragma once

namespace ilumerio::graph {

enum class CameraFault {
    Missing,
    Busy,  ///< Another program has it, or we may not use it.
    Unplugged,
};

constexpr const char* NameOf(CameraFault fault) {
    return fault == CameraFault::Missing ? "missing" : fault == CameraFault::Busy ? "busy" : "unplugged";
}

}  // namespace ilumerio::graph
