#include "xAudio/mediapath/bridge/ConferenceBridge.h"

#include <utility>

#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"

namespace ilumerio {

ConferenceBridge::ConferenceBridge(const PortFormat& format, ResamplerQuality quality, Clock clock)
    : MediaPort({format, "Conf"}),
      m_Quality(quality),
      m_Clock(std::move(clock)),
      m_CaptureGraceTime(std::chrono::duration_cast<TurnClock::duration>(std::chrono::duration<double>(
          static_cast<double>(kCaptureGrace * format.samplesPerFrame) / (format.clockRate * format.channelCount)))),
      m_CapturedAt(m_Clock()),
      m_Sent(format.samplesPerFrame) {
    m_Ports[kMasterSlot] = newPort(nullptr);
}

ConferenceBridge::ConferencePort ConferenceBridge::newPort(MediaPort* port) const {
    return {Mix(info().samplesPerFrame), MixQueue(kWaitingMixes, info().samplesPerFrame), port};
}

AudioStatus ConferenceBridge::addPort(MediaPort& port, BridgeSlot& slot) {
    if (port.info().channelCount != info().channelCount) return AudioStatus::ChannelCountMismatch;
    ConferencePort added = newPort(&port);
    if (port.info().clockRate != info().clockRate || port.info().samplesPerFrame != info().samplesPerFrame) {
        added.adapter = std::make_unique<PortAdapter>(port, info(), m_Quality);
        added.port = added.adapter.get();
    }

    const std::lock_guard lock(m_Mutex);
    const auto free = std::ranges::find_if(m_Ports, [](const auto& entry) { return !entry; });
    if (free == m_Ports.end()) return AudioStatus::TooMany;
    added.port->setArrivals(&m_Arrivals);
    *free = std::move(added);
    slot = static_cast<BridgeSlot>(free - m_Ports.begin());
    return AudioStatus::Ok;
}

void ConferenceBridge::removePort(BridgeSlot slot) {
    if (slot == kMasterSlot) return;
    const std::lock_guard lock(m_Mutex);
    if (m_Ports[slot]) m_Ports[slot]->port->setArrivals(nullptr);
    m_Ports[slot].reset();
    for (auto& entry : m_Ports) {
        if (entry) entry->listeners.reset(slot);
    }
}

void ConferenceBridge::configurePort(BridgeSlot slot, PortSetting setting) {
    const std::lock_guard lock(m_Mutex);
    if (m_Ports[slot]) m_Ports[slot]->setting = setting;
}

void ConferenceBridge::setConnection(BridgeSlot source, BridgeSlot sink, bool connected) {
    const std::lock_guard lock(m_Mutex);
    if (m_Ports[source] && m_Ports[sink]) m_Ports[source]->listeners.set(sink, connected);
}

/// The speaker does not hear the microphone.
ConferenceBridge::Slots ConferenceBridge::microphoneListeners() const {
    const ConferencePort& master = *m_Ports[kMasterSlot];
    if (!master.setting.receive) return {};
    return master.listeners & ~Slots().set(kMasterSlot);
}

AudioStatus ConferenceBridge::putFrame(const AudioFrame& frame) {
    const std::lock_guard lock(m_Mutex);
    m_CyclesSinceCapture = 0;
    m_CapturedAt = m_Clock();
    const Slots listeners = microphoneListeners();
    for (BridgeSlot slot = kMasterSlot + 1; slot < kMaxPorts; ++slot) {
        if (!listeners[slot]) continue;
        ConferencePort& entry = *m_Ports[slot];
        entry.mix.clear();
        if (!entry.waiting.empty()) entry.waiting.pop(entry.mix);
    }
    mixInto(listeners, frame.samples);
    for (BridgeSlot slot = kMasterSlot + 1; slot < kMaxPorts; ++slot) {
        if (!listeners[slot]) continue;
        writePort(*m_Ports[slot]->port, m_Ports[slot]->mix, true, frame.timestamp);
        m_Ports[slot]->mix.clear();
    }
    return AudioStatus::Ok;
}

void ConferenceBridge::awaitDueFrame() {
    const uint64_t arrivals = m_Arrivals.count();
    const bool shed = shedSurplusFrames();
    if (shed || (arrivals == m_ArrivalsSeen && m_CyclesWithoutArrival < kCyclesToExpectFrames)) {
        m_Arrivals.awaitChange(arrivals, kDueFramePatience);
    }
}

/// Once the ports are read: a frame that came just after the wait gave up, in time to be played all the same, is no
/// frame of the next cycle's, which would otherwise not wait for its own and find none.
void ConferenceBridge::noteArrivals() {
    const uint64_t arrivals = m_Arrivals.count();
    m_CyclesWithoutArrival =
        arrivals == m_ArrivalsSeen ? std::min(m_CyclesWithoutArrival + 1, kCyclesToExpectFrames) : 0;
    m_ArrivalsSeen = arrivals;
}

/// Counted arrivals are read before, so that a frame that comes meanwhile ends the wait at once.
bool ConferenceBridge::shedSurplusFrames() {
    const std::lock_guard lock(m_Mutex);
    bool shed = false;
    for (auto& entry : m_Ports) {
        if (entry && entry->port && entry->setting.receive && entry->listeners.any()) {
            shed = entry->port->shedSurplusFrame() || shed;
        }
    }
    return shed;
}

AudioStatus ConferenceBridge::getFrame(AudioFrame& frame) {
    awaitDueFrame();
    const std::lock_guard lock(m_Mutex);
    const Slots capturedFor = microphoneStopped() ? Slots() : microphoneListeners();
    Slots connected;
    for (auto& entry : m_Ports) {
        if (!entry) continue;
        entry->mix.clear();
        connected |= entry->listeners;
    }
    for (auto& entry : m_Ports) {
        if (entry && readPort(*entry, frame.samples)) mixInto(entry->listeners, frame.samples);
    }
    noteArrivals();
    for (BridgeSlot slot = kMasterSlot + 1; slot < kMaxPorts; ++slot) {
        auto& entry = m_Ports[slot];
        if (!entry) continue;
        if (capturedFor[slot]) {
            awaitCapture(*entry, frame.timestamp);
        } else {
            sendWaiting(*entry, frame.timestamp);
            writePort(*entry->port, entry->mix, connected[slot], frame.timestamp);
        }
    }

    Mix& speaker = m_Ports[kMasterSlot]->mix;
    frame.type = speaker.empty() ? FrameType::None : FrameType::Audio;
    std::ranges::copy(speaker.result(), frame.samples.begin());
    return AudioStatus::Ok;
}

/// Counts the cycle: the microphone has stopped once it brought nothing for that many cycles and that long.
bool ConferenceBridge::microphoneStopped() {
    m_CyclesSinceCapture = std::min(m_CyclesSinceCapture + 1, kCaptureGrace + 1);
    return m_CyclesSinceCapture > kCaptureGrace && m_Clock() - m_CapturedAt >= m_CaptureGraceTime;
}

/// The microphone is mixed as its frames come, in `putFrame`.
bool ConferenceBridge::readPort(ConferencePort& source, Samples frame) {
    if (!source.port || !source.setting.receive || source.listeners.none()) return false;
    AudioFrame request{FrameType::None, frame};
    return source.port->getFrame(request) == AudioStatus::Ok && request.type == FrameType::Audio;
}

/// A silent source is left out, or it would turn the others down.
void ConferenceBridge::mixInto(Slots listeners, SampleView frame) {
    const uint32_t level = g711::LogLevel(SilenceDetector::averageLevel(frame));
    if (level == 0) return;
    for (BridgeSlot slot = 0; slot < kMaxPorts; ++slot) {
        if (listeners[slot] && m_Ports[slot]->setting.transmit) m_Ports[slot]->mix.add(frame, level);
    }
}

/// A cycle whose sources were all silent holds no place, so what waits shrinks again in every pause.
void ConferenceBridge::awaitCapture(ConferencePort& sink, uint64_t timestamp) {
    if (sink.mix.empty()) return;
    if (sink.waiting.full()) {
        sink.waiting.pop(m_Sent);
        writePort(*sink.port, m_Sent, true, timestamp);
    }
    sink.waiting.push(sink.mix);
}

/// The microphone has stopped, or the port no longer hears it: what waited for it goes first, in its order.
void ConferenceBridge::sendWaiting(ConferencePort& sink, uint64_t timestamp) {
    while (!sink.waiting.empty()) {
        sink.waiting.pop(m_Sent);
        writePort(*sink.port, m_Sent, true, timestamp);
    }
}

void ConferenceBridge::writePort(MediaPort& sink, Mix& mix, bool connected, uint64_t timestamp) {
    const FrameType type = mix.empty() ? FrameType::None : FrameType::Audio;
    sink.putFrame({type, connected ? mix.result() : Samples(), timestamp});
}

}  // namespace ilumerio
