#pragma once

#include <cerrno>

namespace ilumerio {

/// What an operation of the audio engine reports. The numbers appear in the log; a `SoundStatus` passes through as it
/// is.
enum class AudioStatus {
    Ok = 0,
    NotFound = 70006,
    TooMany = 70010,
    NotPossible = 70013,
    EndOfFile = 70016,
    SystemErrorBase = 120000,
    BadDigit = 220106,
    NoEventPayloadType = 220107,
    ChannelCountMismatch = 220166,
    NotWave = 220180,
    UnsupportedWave = 220181,
    WaveTooShort = 220182,
};

inline AudioStatus LastSystemError() {
    return static_cast<AudioStatus>(static_cast<int>(AudioStatus::SystemErrorBase) + errno);
}

}  // namespace ilumerio
