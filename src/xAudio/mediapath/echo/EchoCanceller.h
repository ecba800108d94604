#pragma once

#include <memory>

#include "xAudio/mediapath/core/MediaPort.h"

namespace ilumerio {

enum class EchoMode {
    Off = 0,
    Suppress = 1,  ///< Turns the microphone down while the far end talks.
    Cancel = 2,    ///< Learns the echo and subtracts it.
};

struct EchoParams {
    EchoMode mode = EchoMode::Off;
    int tailMs = 0;     ///< How long an echo lasts.
    int latencyMs = 0;  ///< From playing to capturing. Too little only uses up tail; too much cancels nothing.
};

/// Removes what the speaker played from the microphone's signal. For one thread at a time.
class EchoCanceller {
public:
    /// Null when the mode is off or there is no tail.
    static std::unique_ptr<EchoCanceller> create(const PortFormat& format, const EchoParams& params);
    virtual ~EchoCanceller() = default;

    virtual void playback(SampleView frame) = 0;
    virtual void capture(Samples frame) = 0;
};

}  // namespace ilumerio
