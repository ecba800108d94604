#include "xEngine/UiChannel.h"

#include <optional>

#include "xUtil/text/FormatString.h"

namespace ilumerio {

void UiChannel::Post(std::unique_ptr<EngineEvent> event) {
    if (const auto* offer = dynamic_cast<const VideoRecordingMessage*>(event.get())) {
        m_Offers.Update([offer](auto& offers) { offers.insert_or_assign(SafeBaseName(offer->CallId), *offer); });
    }
    m_Sink.Update([&event](UiSink* sink) {
        if (sink && event) sink->PostEngineEvent(std::move(event));
    });
}

void UiChannel::OnRecordingExported(const std::string& name) {
    m_Offers.Update([&name](auto& offers) { offers.erase(name); });
    Post(std::make_unique<RecordingAddedMessage>(FormatLocalTime(), name));
}

void UiChannel::OnRecordingNotExported(const std::string& name) {
    std::optional<VideoRecordingMessage> offer;
    m_Offers.Update([&](auto& offers) {
        if (const auto found = offers.find(name); found != offers.end()) offer = found->second;
    });
    if (!offer) return;
    offer->ExportFailed = true;
    Post(std::make_unique<VideoRecordingMessage>(std::move(*offer)));
}

}  // namespace ilumerio
