#include "xAudio/mediapath/rtp/TelephoneEvents.h"

#include "xUtil/ByteReader.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kDigitOfEvent = "0123456789*#ABCD";
constexpr size_t kMaxQueued = 31;
constexpr size_t kMaxReceived = 32;
constexpr uint32_t kEventDuration = 1600;
constexpr uint8_t kVolume = 10;
constexpr uint8_t kEndBit = 0x80;

}  // namespace

AudioStatus TelephoneEventSender::Queue(std::string_view digits) {
    if (m_Events.size() + digits.size() > kMaxQueued) return AudioStatus::TooMany;
    const std::string upper = ToUpper(digits);
    if (upper.find_first_not_of(kDigitOfEvent) != std::string::npos) return AudioStatus::BadDigit;
    for (const char digit : upper)
        m_Events.push_back(static_cast<uint8_t>(kDigitOfEvent.find(digit)));
    return AudioStatus::Ok;
}

std::optional<TelephoneEventSender::Payload> TelephoneEventSender::Next(uint32_t timestamp) {
    if (m_Events.empty()) return std::nullopt;
    const bool first = !m_Start;
    if (first) m_Start = timestamp;
    const uint32_t duration = timestamp - *m_Start;
    const bool ends = duration >= kEventDuration;
    const Payload payload{.bytes = {m_Events.front(), static_cast<uint8_t>(kVolume | (ends ? kEndBit : 0)),
                                    static_cast<uint8_t>(duration >> 8), static_cast<uint8_t>(duration)},
                          .timestamp = *m_Start,
                          .first = first,
                          .ends = ends};
    if (ends) {
        m_Events.erase(m_Events.begin());
        m_Start.reset();
    }
    return payload;
}

void TelephoneEventReceiver::OnPayload(ByteView payload) {
    ByteReader reader(payload);
    const uint8_t event = reader.U8();
    reader.Skip(1);
    const uint16_t duration = reader.U16();
    if (!reader.Ok() || event >= kDigitOfEvent.size()) return;

    // The same key pressed again shows in a duration that starts over.
    if (event != m_LastEvent || duration < m_LastDuration) {
        if (m_Digits.size() == kMaxReceived) m_Digits.erase(0, 1);
        m_Digits += kDigitOfEvent[event];
    }
    m_LastEvent = event;
    m_LastDuration = duration;
}

}  // namespace ilumerio
