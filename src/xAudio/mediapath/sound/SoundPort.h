#pragma once

#include <atomic>

#include "platform/sound/SoundDevice.h"
#include "xAudio/mediapath/sound/GainKeeper.h"
#include "xAudio/mediapath/sound/SoundChain.h"

namespace ilumerio {

struct DeviceNames {
    std::string capture;
    std::string playback;

    bool operator==(const DeviceNames&) const = default;
};

struct SoundPortParams {
    SoundChainOptions chain;  ///< The echo's latency is filled in from the device.
    bool hardwareGain = false;
    bool playOnly = false;
    /// When the devices stopped by themselves and could not be started again, on a thread of the device.
    SoundDevice::EndedCallback onFailure;
};

/// Joins the microphone and the speaker to a port, which the devices then drive, each in its own periods: the
/// microphone's frames come from a stream of their own, since a duplex stream over two devices holds each captured
/// frame until the speaker has room. One thread at a time controls it. The devices are only held while it runs, so
/// that the desktop shows the microphone in use no longer than it is.
class SoundPort {
public:
    /// `port` must outlive it.
    SoundPort(MediaPort& port, const SoundPortParams& params);

    /// Leaves a stream that runs on these devices alone; any other is replaced.
    AudioStatus startWithDevices(const DeviceNames& names);

    /// The port is not called after this returns.
    void stop();
    /// Sets about stopping, for `stop` to finish later.
    void beginStop();

    void resetProcessing();

    // Levels run from 0 to 255, on the devices last started.

    /// With gain control this is its ceiling, and applies from the next captured frame.
    void setMicVolume(int level);
    void setSpeakerVolume(int level) const;
    int getSpeakerVolume() const;
    void setSpeakerMute(bool mute) const;
    bool getSpeakerMute() const;

private:
    SoundStatus open();
    SoundStatus start();
    bool isRunning() const;
    void onCapture(SampleView frame);
    MixerControl mixer(SoundDirection direction) const;

    MediaPort& m_Port;
    const SoundPortParams m_Params;
    DeviceNames m_Names;
    HardwareGainControl m_Gain;

    // These two change only while the device is stopped.
    std::optional<GainKeeper> m_GainKeeper;
    std::optional<SoundChain> m_Chain;
    std::atomic<bool> m_FailureReported = false;
    // Last, so that their threads end first.
    SoundDevice m_Microphone;
    SoundDevice m_Speaker;
};

}  // namespace ilumerio
