#pragma once

#include <atomic>

#include "model/ChannelEventSink.h"

namespace ilumerio::sharing {

/// Reports one session's progress under its key. Any thread may call.
class ShareReporter {
public:
    ShareReporter(std::string key, ChannelEventSink& sink) : m_Key(std::move(key)), m_Sink(sink) {}

    void Report(ChannelEventCode code) const {
        if (!m_Silenced) m_Sink.OnChannelEvent(m_Key, code);
    }

    void Silence() { m_Silenced = true; }

private:
    const std::string m_Key;
    ChannelEventSink& m_Sink;
    std::atomic<bool> m_Silenced = false;
};

}  // namespace ilumerio::sharing
