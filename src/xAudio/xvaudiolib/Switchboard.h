#pragma once

#include "xAudio/mediapath/bridge/BridgedPort.h"
#include "xAudio/mediapath/ports/SilenceGenerator.h"
#include "xAudio/mediapath/ports/ToneGenerator.h"
#include "xAudio/xvaudiolib/ConferenceGroup.h"

namespace ilumerio {

/// What all channels share: the bridge, its standing ports and the conference. For one thread at a time.
class Switchboard {
public:
    Switchboard();

    ConferenceBridge& bridge() { return m_Bridge; }
    ConferenceGroup& conference() { return m_Conference; }
    BridgeSlot silenceSlot() const { return m_Silence.slot(); }

    /// On the speaker, in place of any that are playing. False when one is no key.
    bool playDigits(std::string_view digits);

private:
    ConferenceBridge m_Bridge;
    ConferenceGroup m_Conference{m_Bridge};
    BridgedPort<ToneGenerator> m_Tones;
    BridgedPort<SilenceGenerator> m_Silence;
};

}  // namespace ilumerio
