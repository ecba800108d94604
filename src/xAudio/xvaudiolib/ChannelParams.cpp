#include "xAudio/xvaudiolib/ChannelParams.h"

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::pair<AudioCodecKind, std::string_view> kCodecNames[] = {
    {AudioCodecKind::Pcmu, "PCMU"}, {AudioCodecKind::Pcma, "PCMA"},   {AudioCodecKind::GsmFr, "GSM-FR"},
    {AudioCodecKind::Ilbc, "ILBC"}, {AudioCodecKind::Speex, "SPEEX"}, {AudioCodecKind::L16, "L16"},
    {AudioCodecKind::G729, "G729"}, {AudioCodecKind::AmrNb, "AMRNB"},
};

std::optional<int> ValidPayloadType(int number) {
    return number >= 0 && number <= 127 ? std::optional(number) : std::nullopt;
}

}  // namespace

void ChannelParams::setCodecByName(std::string_view name) {
    codecKind = AudioCodecKind::Pcmu;
    for (const auto& [kind, kindName] : kCodecNames) {
        if (EqualsIgnoreCase(name, kindName)) codecKind = kind;
    }
}

std::string_view ChannelParams::codecName() const {
    for (const auto& [kind, name] : kCodecNames) {
        if (kind == codecKind) return name;
    }
    return kCodecNames[0].second;
}

void ChannelParams::setPayloadTypes(int payload, int txEvent, int rxEvent) {
    payloadType = ValidPayloadType(payload);
    txEventPayloadType = ValidPayloadType(txEvent);
    rxEventPayloadType = ValidPayloadType(rxEvent);
}

}  // namespace ilumerio
