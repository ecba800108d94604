#pragma once

#include "platform/sound/SoundDevice.h"

namespace ilumerio {

class MicLevelListener {
public:
    virtual ~MicLevelListener() = default;

    /// 0 to 9, about eleven times a second, on the meter's thread: only queue it.
    virtual void OnMicLevel(int level) = 0;
};

/// Reports how loud a microphone is, from its construction to its destruction. `listener` may be null.
class MicLevelMeter {
public:
    static constexpr size_t kSamplesPerBuffer = 1024;

    MicLevelMeter(std::string_view deviceName, MicLevelListener* listener);

    bool IsRunning() const { return m_Device.isRunning(); }

    /// The strength of the buffer's strongest frequency, so that neither offset nor hiss moves the meter.
    static int LevelOf(std::span<const int16_t, kSamplesPerBuffer> buffer);

private:
    SoundDevice m_Device;
};

}  // namespace ilumerio
