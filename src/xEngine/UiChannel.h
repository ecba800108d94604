#pragma once

#include <map>
#include <memory>

#include "model/UiSink.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xUtil/sync/Guarded.h"

namespace ilumerio {

/// The engine's end of the way to the UI. An export that outlives the engine may still hold it, detached.
///
/// It keeps each offer to save a recording that it passes on, and repeats it, marked as failed, when an export of that
/// recording fails: the parts are still there, and the user learns that the saving did not succeed and may try again,
/// also after closing the window while the video was being made.
class UiChannel final : public RecordingExportListener {
public:
    /// Null detaches; no event reaches the previous sink afterwards.
    void Attach(UiSink* sink) { m_Sink.Set(sink); }

    /// Without a sink the event is dropped.
    void Post(std::unique_ptr<EngineEvent> event);

    void OnRecordingExported(const std::string& name) override;
    void OnRecordingNotExported(const std::string& name) override;

private:
    Guarded<UiSink*> m_Sink;
    Guarded<std::map<std::string, VideoRecordingMessage>> m_Offers;  ///< By the base name of the recording's files.
};

}  // namespace ilumerio
