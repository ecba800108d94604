#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "xAudio/mediapath/core/AudioStatus.h"
#include "xUtil/Bytes.h"

/// Key presses inside RTP (RFC 4733). Each class is for one thread at a time.
namespace ilumerio {

class TelephoneEventSender {
public:
    struct Payload {
        std::array<uint8_t, 4> bytes;
        uint32_t timestamp = 0;  ///< Where the event began: every packet of one key press carries it.
        bool first = false;      ///< Carries the marker bit.
        bool ends = false;       ///< Is sent three times, each under a sequence number of its own.
    };

    /// All of the digits or none: 0-9, *, # and A-D.
    AudioStatus Queue(std::string_view digits);

    /// What to send in place of the audio frame of `timestamp`, while a digit waits.
    std::optional<Payload> Next(uint32_t timestamp);

private:
    std::vector<uint8_t> m_Events;
    std::optional<uint32_t> m_Start;  ///< Of the first event, once it is being sent.
};

class TelephoneEventReceiver {
public:
    void OnPayload(ByteView payload);

    /// The digits that have arrived since the last call, the latest 32 at most.
    std::string Take() { return std::exchange(m_Digits, {}); }

private:
    std::optional<uint8_t> m_LastEvent;
    uint16_t m_LastDuration = 0;
    std::string m_Digits;
};

}  // namespace ilumerio
