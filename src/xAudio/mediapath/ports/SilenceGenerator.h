#pragma once

#include "xAudio/mediapath/core/MediaPort.h"

namespace ilumerio {

/// Takes the microphone's place in a muted call.
class SilenceGenerator final : public MediaPort {
public:
    explicit SilenceGenerator(const PortFormat& format) : MediaPort({format, "silence"}) {}

    AudioStatus getFrame(AudioFrame& frame) override {
        frame.type = FrameType::Audio;
        std::ranges::fill(frame.samples, 0);
        return AudioStatus::Ok;
    }
};

}  // namespace ilumerio
