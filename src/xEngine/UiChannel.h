#pragma once

#include <memory>

#include "model/UiSink.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xUtil/sync/Guarded.h"

namespace ilumerio {

/// The engine's end of the way to the UI. An export that outlives the engine may still hold it, detached.
class UiChannel final : public RecordingExportListener {
public:
    /// Null detaches; no event reaches the previous sink afterwards.
    void Attach(UiSink* sink) { m_Sink.Set(sink); }

    /// Without a sink the event is dropped.
    void Post(std::unique_ptr<EngineEvent> event);

    void OnRecordingExported(const std::string& name) override;

private:
    Guarded<UiSink*> m_Sink;
};

}  // namespace ilumerio
