#include "xAudio/mediapath/bridge/ConferenceBridge.h"

#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"

namespace ilumerio {

ConferenceBridge::ConferenceBridge(const PortFormat& format, ResamplerQuality quality)
    : MediaPort({format, "Conf"}), m_Quality(quality), m_Captured(format.samplesPerFrame) {
    m_Ports[kMasterSlot] = ConferencePort{Mix(format.samplesPerFrame)};
}

AudioStatus ConferenceBridge::addPort(MediaPort& port, BridgeSlot& slot) {
    if (port.info().channelCount != info().channelCount) return AudioStatus::ChannelCountMismatch;
    ConferencePort added{Mix(info().samplesPerFrame), &port};
    if (port.info().clockRate != info().clockRate || port.info().samplesPerFrame != info().samplesPerFrame) {
        added.adapter = std::make_unique<PortAdapter>(port, info(), m_Quality);
        added.port = added.adapter.get();
    }

    const std::lock_guard lock(m_Mutex);
    const auto free = std::ranges::find_if(m_Ports, [](const auto& entry) { return !entry; });
    if (free == m_Ports.end()) return AudioStatus::TooMany;
    *free = std::move(added);
    slot = static_cast<BridgeSlot>(free - m_Ports.begin());
    return AudioStatus::Ok;
}

void ConferenceBridge::removePort(BridgeSlot slot) {
    if (slot == kMasterSlot) return;
    const std::lock_guard lock(m_Mutex);
    m_Ports[slot].reset();
    for (auto& entry : m_Ports) {
        if (entry) entry->listeners.reset(slot);
    }
    updateCaptureRing();
}

void ConferenceBridge::configurePort(BridgeSlot slot, PortSetting setting) {
    const std::lock_guard lock(m_Mutex);
    if (m_Ports[slot]) m_Ports[slot]->setting = setting;
    updateCaptureRing();
}

void ConferenceBridge::setConnection(BridgeSlot source, BridgeSlot sink, bool connected) {
    const std::lock_guard lock(m_Mutex);
    if (m_Ports[source] && m_Ports[sink]) m_Ports[source]->listeners.set(sink, connected);
    updateCaptureRing();
}

void ConferenceBridge::updateCaptureRing() {
    const ConferencePort& master = *m_Ports[kMasterSlot];
    m_Captured.setOpen(master.setting.receive && master.listeners.any());
}

AudioStatus ConferenceBridge::putFrame(const AudioFrame& frame) {
    m_Captured.put(frame.samples);
    return AudioStatus::Ok;
}

AudioStatus ConferenceBridge::getFrame(AudioFrame& frame) {
    const std::lock_guard lock(m_Mutex);
    std::bitset<kMaxPorts> connected;
    for (auto& entry : m_Ports) {
        if (!entry) continue;
        entry->mix.clear();
        connected |= entry->listeners;
    }
    for (auto& entry : m_Ports) {
        if (entry && readPort(*entry, frame.samples)) mixInto(entry->listeners, frame.samples);
    }
    for (BridgeSlot slot = kMasterSlot + 1; slot < kMaxPorts; ++slot) {
        if (m_Ports[slot]) writePort(*m_Ports[slot], connected[slot], frame.timestamp);
    }

    Mix& speaker = m_Ports[kMasterSlot]->mix;
    frame.type = speaker.empty() ? FrameType::None : FrameType::Audio;
    std::ranges::copy(speaker.result(), frame.samples.begin());
    return AudioStatus::Ok;
}

bool ConferenceBridge::readPort(ConferencePort& source, Samples frame) {
    if (!source.setting.receive || source.listeners.none()) return false;
    if (!source.port) {
        m_Captured.take(frame);
        return true;
    }
    AudioFrame request{FrameType::None, frame};
    return source.port->getFrame(request) == AudioStatus::Ok && request.type == FrameType::Audio;
}

/// A silent source is left out, or it would turn the others down.
void ConferenceBridge::mixInto(std::bitset<kMaxPorts> listeners, SampleView frame) {
    const uint32_t level = g711::LogLevel(SilenceDetector::averageLevel(frame));
    if (level == 0) return;
    for (BridgeSlot slot = 0; slot < kMaxPorts; ++slot) {
        if (listeners[slot] && m_Ports[slot]->setting.transmit) m_Ports[slot]->mix.add(frame, level);
    }
}

void ConferenceBridge::writePort(ConferencePort& sink, bool connected, uint64_t timestamp) {
    const FrameType type = sink.mix.empty() ? FrameType::None : FrameType::Audio;
    sink.port->putFrame({type, connected ? sink.mix.result() : Samples(), timestamp});
}

}  // namespace ilumerio
