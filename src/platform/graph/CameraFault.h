#pragma once

namespace ilumerio::graph {

enum class CameraFault {
    Missing,
    Busy,  ///< Another program has it, or we may not use it.
    Unplugged,
};

}  // namespace ilumerio::graph
