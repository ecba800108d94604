#include "xAudio/mediapath/sound/SoundPort.h"

#include "xUtil/Log.h"

namespace ilumerio {

SoundPort::SoundPort(MediaPort& port, const SoundPortParams& params)
    : m_Port(port), m_Params(params), m_Gain(port.info()) {
    m_Device.setEndedCallback(m_Params.onFailure);
}

AudioStatus SoundPort::startWithDevices(const DeviceNames& names) {
    if (m_Device.isRunning() && names == m_Names) return AudioStatus::Ok;
    stop();
    m_Names = names;
    SoundStatus status = open();
    if (status == SoundStatus::Ok) status = m_Device.start();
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
    const auto playback = [this](Samples frame) { m_Chain->onPlayback(frame); };
    const SoundStatus status = m_Params.playOnly
                                   ? m_Device.openOutput(m_Names.playback, format, playback)
                                   : m_Device.openDuplex(m_Names.capture, m_Names.playback, format, capture, playback);
    if (status != SoundStatus::Ok) return status;

    // The system's estimate can be nearly twice the truth, and a reference that comes after its echo is useless.
    const SoundStreamInfo& stream = m_Device.streamInfo();
    const auto estimateMs = static_cast<int>((stream.captureLatency + stream.playbackLatency).count());
    SoundChainOptions options = m_Params.chain;
    options.echo.latencyMs = std::max(estimateMs / 2 - MillisecondsOf(port.samplesPerFrame, port.clockRate), 0);
    m_Chain.emplace(m_Port, options);
    if (m_Params.hardwareGain) {
        m_GainKeeper.emplace(mixer(SoundDirection::Capture), stream.captureDevice.volume);
        m_Gain.startAt(m_GainKeeper->startLevel());
    }
    return SoundStatus::Ok;
}

void SoundPort::stop() {
    m_Device.close();
    m_Chain.reset();
    if (m_GainKeeper) m_GainKeeper->finish();  // Joined when the devices are opened again, or at the end.
    m_Gain.reset();
}

void SoundPort::onCapture(SampleView frame) {
    if (m_GainKeeper) {
        if (const auto order = m_Gain.process(frame)) m_GainKeeper->post(*order);
    }
    m_Chain->onCapture(frame);
}

void SoundPort::resetProcessing() {
    if (m_Chain) m_Chain->resetProcessing();
}

MixerControl SoundPort::mixer(SoundDirection direction) const {
    const SoundStreamInfo& stream = m_Device.streamInfo();
    return {direction, direction == SoundDirection::Capture ? stream.captureDevice.id : stream.playbackDevice.id};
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
