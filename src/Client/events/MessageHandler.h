#pragma once

#include <memory>

#include "Client/events/Renderings.h"
#include "model/UiSink.h"

namespace ilumerio {

/// Takes the engine's events to the UI thread and renders them there, in their order. It outlives every engine.
class MessageHandler : public UiSink {
public:
    MessageHandler(UiInbox& inbox, RenderContext context) : m_Inbox(inbox), m_Context(context) {}

    void PostEngineEvent(std::unique_ptr<EngineEvent> event) override;

private:
    const GuardedInbox m_Inbox;
    const RenderContext m_Context;
};

}  // namespace ilumerio
