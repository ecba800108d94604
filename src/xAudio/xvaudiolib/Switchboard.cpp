#include "xAudio/xvaudiolib/Switchboard.h"

namespace ilumerio {

Switchboard::Switchboard() {
    m_Tones.add(m_Bridge, std::make_unique<ToneGenerator>(m_Bridge.info()), kSourceOnly);
    m_Bridge.connectPort(m_Tones.slot(), kMasterSlot);
    m_Silence.add(m_Bridge, std::make_unique<SilenceGenerator>(m_Bridge.info()), kSourceOnly);
}

bool Switchboard::playDigits(std::string_view digits) {
    m_Tones->rewind();
    return m_Tones->playDigits(digits.substr(0, ToneGenerator::kMaxTones)) == AudioStatus::Ok;
}

}  // namespace ilumerio
