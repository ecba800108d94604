#include "xAudio/mediapath/sound/SoundPort.h"

#include "xUtil/Log.h"

namespace ilumerio {

SoundPort::SoundPort(MediaPort& port, const SoundPortParams& params)
    : m_Port(port), m_Params(params), m_Gain(port.info()) {
    // A sound server that goes away ends both streams: it is reported once.
    for (SoundDevice* device : {&m_Microphone, &m_Speaker}) {
        device->setEndedCallback([this] {
            if (!m_FailureReported.exchange(true) && m_Params.onFailure) m_Params.onFailure();
        });
        device->setConversation(true);
    }
}

AudioStatus SoundPort::startWithDevices(const DeviceNames& names) {
    if (isRunning() && names == m_Names) return AudioStatus::Ok;
    stop();
    m_Names = names;
    SoundStatus status = open();
    if (status == SoundStatus::Ok) status = start();
    if (status != SoundStatus::Ok) {
        Log(LogModule::Audio, "Audio::SoundPort cannot start the sound device: %d", static_cast<int>(status));
        stop();
    }
    return static_cast<AudioStatus>(status);
}

SoundStatus SoundPort::open() {
    m_GainKeeper.reset();  // Done restoring the microphone's level before anything reads it anew.
    const PortInfo& port = m_Port.info();
    const SoundFormat format{port.clockRate, port.channelCount, static_cast<int>(port.samplesPerFrame)};
    const auto capture = [this](SampleView frame) { onCapture(frame); };
    const auto playback = [this](Samples frame) { m_Chain->onPlayback(frame, m_Speaker.capturedAt()); };
    // A stream that only plays keeps the device's whole buffer queued, where a duplex stream mostly holds a period
    // less; so the speaker's stream takes in the microphone too, and leaves what it captures to the microphone's own.
    SoundStatus status = SoundStatus::Ok;
    if (m_Params.playOnly) {
        status = m_Speaker.openOutput(m_Names.playback, format, playback);
    } else {
        // Both streams choose from one list of the devices: each list is a connection to the sound server.
        const SoundDeviceLists devices = SoundApi::ListAllDevices();
        status = m_Speaker.openDuplex(
            m_Names.capture, m_Names.playback, format, [](SampleView) {}, playback, &devices);
        if (status == SoundStatus::Ok) status = m_Microphone.openInput(m_Names.capture, format, capture, &devices);
        // The microphone chose again, since the one in the list had gone by its open: the speaker's stream, which
        // took that one in, follows before the system ends it for its lost device.
        if (status == SoundStatus::Ok &&
            m_Microphone.streamInfo().captureDevice.id != m_Speaker.streamInfo().captureDevice.id) {
            status = m_Speaker.openDuplex(
                m_Names.capture, m_Names.playback, format, [](SampleView) {}, playback);
        }
    }
    if (status != SoundStatus::Ok) return status;

    // The system's estimate can be nearly twice the truth, and a reference that comes after its echo is useless.
    const SoundStreamInfo& captured = m_Microphone.streamInfo();
    const auto estimateMs =
        static_cast<int>((captured.captureLatency + m_Speaker.streamInfo().playbackLatency).count());
    SoundChainOptions options = m_Params.chain;
    options.echo.latencyMs = std::max(estimateMs / 2 - MillisecondsOf(port.samplesPerFrame, port.clockRate), 0);
    m_Chain.emplace(m_Port, options);
    if (m_Params.hardwareGain) {
        m_GainKeeper.emplace(mixer(SoundDirection::Capture), captured.captureDevice.volume);
        m_Gain.startAt(m_GainKeeper->startLevel());
    }
    return SoundStatus::Ok;
}

/// The speaker first, so that the microphone's first frames find its echo's reference.
SoundStatus SoundPort::start() {
    m_FailureReported = false;
    m_Port.allowFrameWaits(true);
    SoundStatus status = m_Speaker.start();
    if (status == SoundStatus::Ok && !m_Params.playOnly) status = m_Microphone.start();
    return status;
}

bool SoundPort::isRunning() const {
    return m_Speaker.isRunning() && (m_Params.playOnly || m_Microphone.isRunning());
}

/// PortAudio's abort waits for a callback under way, and with it for the mixing cycle's wait for a due frame.
void SoundPort::beginStop() {
    m_Port.allowFrameWaits(false);
    m_Microphone.beginStop(SoundDevice::CloseTurn::Held);
    m_Speaker.beginStop();
}

/// PortAudio takes one call at a time, and the port only needs the microphone's callbacks to have ended: they are cut
/// off at once, and its stream is aborted and closed after the speaker's while the caller goes on; opening it again
/// waits for that.
void SoundPort::stop() {
    beginStop();
    m_Microphone.endCallbacks();
    m_Speaker.close();
    m_Microphone.beginClose();
    m_Chain.reset();
    if (m_GainKeeper) m_GainKeeper->finish();  // Joined when the devices are opened again, or at the end.
    m_Gain.reset();
}

void SoundPort::onCapture(SampleView frame) {
    if (m_GainKeeper) {
        if (const auto order = m_Gain.process(frame)) m_GainKeeper->post(*order);
    }
    m_Chain->onCapture(frame, m_Microphone.capturedAt());
}

void SoundPort::resetProcessing() {
    if (m_Chain) m_Chain->resetProcessing();
}

MixerControl SoundPort::mixer(SoundDirection direction) const {
    return {direction, direction == SoundDirection::Capture ? m_Microphone.streamInfo().captureDevice.id
                                                            : m_Speaker.streamInfo().playbackDevice.id};
}

void SoundPort::setMicVolume(int level) {
    if (m_Params.hardwareGain) {
        m_Gain.setMaxLevel(level);
    } else {
        mixer(SoundDirection::Capture).SetLevel(level);
    }
}

void SoundPort::setSpeakerVolume(int level) const {
    mixer(SoundDirection::Playback).SetLevel(level);
}

int SoundPort::getSpeakerVolume() const {
    return mixer(SoundDirection::Playback).Level().value_or(0);
}

void SoundPort::setSpeakerMute(bool mute) const {
    mixer(SoundDirection::Playback).SetMute(mute);
}

bool SoundPort::getSpeakerMute() const {
    return mixer(SoundDirection::Playback).IsMuted().value_or(false);
}

}  // namespace ilumerio
