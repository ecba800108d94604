#pragma once

#include "xEngine/events/EngineEventType.h"
#include "xEngine/ports/PortAllocator.h"

namespace ilumerio {

/// For the engine: a call's ports, from the allocator or from the tunnel.
struct PortAllocationMessage final : EngineEvent {
    PortAllocationMessage(PortRequest request, bool failed, AllocatedPair first = {}, AllocatedPair second = {})
        : EngineEvent(EngineEventType::PortAllocation),
          Request(std::move(request)),
          Failed(failed),
          First(std::move(first)),
          Second(std::move(second)) {}

    PortRequest Request;  ///< Of a failure, only the call id and the kind.
    bool Failed;
    AllocatedPair First;
    AllocatedPair Second;
};

}  // namespace ilumerio
