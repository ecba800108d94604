#pragma once

#include <memory>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// Packet-loss concealment: makes up a frame from the good ones before it.
class Plc {
public:
    virtual ~Plc() = default;

    /// After a loss it may blend the start of `frame` into what was made up.
    virtual void save(Samples frame) = 0;
    virtual void generate(Samples frame) = 0;
};

/// At 8000 Hz the last pitch period is repeated; at other rates the last frame, 6 dB quieter each time.
std::unique_ptr<Plc> CreatePlc(int clockRate, size_t samplesPerFrame);

}  // namespace ilumerio
