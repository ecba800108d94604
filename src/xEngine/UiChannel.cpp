#include "xEngine/UiChannel.h"

#include "xEngine/calls/CallEvents.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {

void UiChannel::Post(std::unique_ptr<EngineEvent> event) {
    m_Sink.Update([&event](UiSink* sink) {
        if (sink && event) sink->PostEngineEvent(std::move(event));
    });
}

void UiChannel::OnRecordingExported(const std::string& name) {
    Post(std::make_unique<RecordingAddedMessage>(FormatLocalTime(), name));
}

}  // namespace ilumerio
