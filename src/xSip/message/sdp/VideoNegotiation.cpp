#include "xSip/message/sdp/Codec.h"
#include "xSip/message/sdp/VideoSizes.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr size_t kMostPayloads = 128;  // RTP has no more numbers.
constexpr size_t kLongestAttribute = 512;
constexpr std::string_view kFmtpSeparators = " ;\r";

std::vector<std::string> PayloadsOf(std::string_view sdp) {
    std::string list = TextBetween(sdp, "RTP/AVP", "\n");
    if (list.empty()) list = TextBetween(sdp, "RTP/SAVP", "\n");
    std::vector<std::string> payloads = Tokenize(list, kWhiteSpace);
    std::erase(payloads, "");
    payloads.resize(std::min(payloads.size(), kMostPayloads));
    return payloads;
}

/// What follows "a=<name>:<payload>" on its line.
std::string Attribute(std::string_view sdp, std::string_view name, std::string_view payload) {
    return std::string(
        Trimmed(TextBetween(sdp, FormatString("a=%s:%s ", name, payload), "\n")).substr(0, kLongestAttribute));
}

std::string CodecName(std::string_view sdp, std::string_view payload) {
    return ToUpper(Trimmed(SplitAtFirst(Attribute(sdp, "rtpmap", payload), "/").first));
}

void LogMatch(std::string_view name, const VideoFormat& best) {
    Log(LogModule::Sip, "Codec::VideoCodecNegotiation   Found a match. Codec = %s. Resolution = %d. FrameRate = %d.",
        name, best.Size, best.FrameRate);
}

/// The RFC 6184 parameters of a peer's decoder.
struct H264Parameters {
    static constexpr uint32_t kBaseline = 0x42;
    static constexpr int kOurSar = 13;

    uint32_t profileLevel = 0;
    int perSecond = 0;
    int perFrame = 0;
    int sar = 0;
    bool packetizationMode = false;

    explicit H264Parameters(std::string_view fmtp) {
        for (const std::string& parameter : Tokenize(fmtp, kFmtpSeparators)) {
            const auto [key, value] = SplitAtFirst(ToLower(parameter), "=");
            if (key == "profile-level-id") profileLevel = ParseHex(value);
            if (key == "max-mbps" || key == "max-smbps") perSecond = ToInt(value);
            if (key == "max-fs") perFrame = ToInt(value);
            if (key == "sar") sar = ToInt(value);
            if (key == "packetization-mode") packetizationMode = true;
        }
    }

    bool Allow(const VideoFormat& format) const {
        return !packetizationMode && profileLevel >> 16 == kBaseline && sar == kOurSar &&
               H264Level(format.Size, format.FrameRate) < static_cast<int>(profileLevel & 0xFF) &&
               MacroblocksPerFrame(format.Size) < perFrame &&
               MacroblocksPerSecond(format.Size, format.FrameRate) < perSecond;
    }
};

}  // namespace

std::optional<VideoChoice> Codec::VideoCodecNegotiation(std::string_view sdp) const {
    const std::vector<std::string> payloads = PayloadsOf(sdp);
    VideoChoice choice;
    for (const std::string& payload : payloads) {
        const std::string name = CodecName(sdp, payload);
        const std::string fmtp = Attribute(sdp, "fmtp", payload);
        Log(LogModule::Sip, "Codec::VideoCodecNegotiation Found Codec=%s. fmtp=%s.", payload, fmtp);
        const bool taken = fmtp.empty()     ? NegotiateXCaps(Attribute(sdp, "x-caps", payload), name, choice.format)
                           : name == "H264" ? NegotiateH264(fmtp, name, choice.format)
                                            : NegotiateFmtpSizes(fmtp, name, choice.format);
        if (taken) choice.peerPayloadType = ToInt(payload);
    }
    if (!choice.format.Name.empty()) return choice;

    // The peer named no size that we have: the first codec that we can send at all.
    for (const std::string& payload : payloads) {
        const auto format = std::ranges::find(m_VideoFormats, CodecName(sdp, payload), &VideoFormat::Name);
        if (format != m_VideoFormats.end()) return VideoChoice{*format, ToInt(payload)};
    }
    return std::nullopt;
}

bool Codec::NegotiateH264(std::string_view fmtp, std::string_view name, VideoFormat& best) const {
    const H264Parameters peer(fmtp);
    bool taken = false;
    for (const VideoFormat& format : m_VideoFormats) {
        if (format.Name != name || !peer.Allow(format)) continue;
        const bool faster = format.Size == best.Size && format.FrameRate > best.FrameRate;
        if (best.Name.empty() || IsLargerSize(format.Size, best.Size) || faster) {
            best = format;
            taken = true;
        }
        LogMatch(name, best);
    }
    return taken;
}

bool Codec::NegotiateFmtpSizes(std::string_view fmtp, std::string_view name, VideoFormat& best) const {
    bool taken = false;
    for (const std::string& parameter : Tokenize(fmtp, kFmtpSeparators)) {
        const auto [key, value] = SplitAtFirst(ToUpper(parameter), "=");
        const VideoSizeInfo* known = std::ranges::find(kVideoSizes, key, &VideoSizeInfo::keyword);
        const VideoSize size = known == std::end(kVideoSizes) ? VideoSize::Qcif : known->size;
        const int interval = ToInt(value);
        taken |= TakeIfLarger({size, kBaseFrameRate / (interval == 0 ? 1 : interval), std::string(name)}, best);
    }
    return taken;
}

bool Codec::NegotiateXCaps(std::string_view caps, std::string_view name, VideoFormat& best) const {
    enum Field { Id, Width, Height, FrameRate, BitRate, Streams, FieldCount };
    bool taken = false;
    for (const std::string& entry : Tokenize(caps, ";")) {
        const std::vector<std::string> fields = Tokenize(entry, ":");
        if (fields.size() != FieldCount) break;
        for (const VideoSizeInfo& size : kVideoSizes) {
            if (size.width == 0 || size.width != ToInt(fields[Width]) || size.height != ToInt(fields[Height])) continue;
            taken |= TakeIfLarger({size.size, ToInt(fields[FrameRate]), std::string(name)}, best);
        }
    }
    return taken;
}

bool Codec::TakeIfLarger(const VideoFormat& offered, VideoFormat& best) const {
    bool taken = false;
    for (const VideoFormat& format : m_VideoFormats) {
        if (format.Size != offered.Size || format.Name != offered.Name) continue;
        if (best.Name.empty() || IsLargerSize(offered.Size, best.Size)) {
            best = {offered.Size, std::max(std::min(format.FrameRate, offered.FrameRate), 1), offered.Name};
            taken = true;
        }
        LogMatch(offered.Name, best);
    }
    return taken;
}

}  // namespace ilumerio
