#pragma once

#include <memory>

#include "xUtil/EngineEvent.h"

namespace ilumerio {

/// The engine's way to the user interface.
class UiSink {
public:
    virtual ~UiSink() = default;

    /// Called on any thread, possibly under the engine's locks: it only queues the event for the UI thread.
    virtual void PostEngineEvent(std::unique_ptr<EngineEvent> event) = 0;
};

}  // namespace ilumerio
