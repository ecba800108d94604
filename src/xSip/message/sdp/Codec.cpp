#include "xSip/message/sdp/Codec.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "xSip/message/Fields.h"
#include "xSip/message/sdp/VideoSizes.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr int kAudioClock = 8000;
constexpr int kVideoClock = 90'000;
constexpr int kCollaborationClock = 14'400;

struct CodecInfo {
    CodecId id;
    std::string_view name;
    int payloadType;
    int clock;
    std::string_view serviceTag;
    std::string_view kind;
};

constexpr CodecInfo kUnknown = {CodecId::None, "", 1, 0};
constexpr CodecInfo kCodecs[] = {
    {CodecId::G729, "G729", 18, kAudioClock},
    {CodecId::Pcmu, "PCMU", 0, kAudioClock},
    {CodecId::Pcma, "PCMA", 8, kAudioClock},
    {CodecId::Ilbc, "ILBC", 117, kAudioClock},
    {CodecId::Speex, "SPEEX", 102, kAudioClock},
    {CodecId::L16, "L16", 11, kAudioClock},
    {CodecId::Gsm, "GSM-FR", 3, kAudioClock},
    {CodecId::AmrNb, "AMRNB", 103, kAudioClock},
    {CodecId::H263, "H263", 34, kVideoClock},
    {CodecId::H263Plus, "H263-1998", 99, kVideoClock},
    {CodecId::H264, "H264", 100, kVideoClock},
    {CodecId::Mpeg4, "MP4V-ES", 98, kVideoClock},
    {CodecId::H261, "H261", 31, kVideoClock},
    {CodecId::AppShare, "121", 121, kCollaborationClock, "APPSH", "appshare"},
    {CodecId::FileTransfer, "122", 122, kCollaborationClock, "FTRAN", "filetransfer"},
    {CodecId::DesktopShare, "123", 123, kCollaborationClock, "DSKSH", "desktopshare"},
    {CodecId::AudioStream, "124", 124, kCollaborationClock, "ASTRM", "audiostream"},
    {CodecId::VideoStream, "125", 125, kCollaborationClock, "VSTRM", "videostream"},
    {CodecId::AlbumShare, "126", 126, kCollaborationClock, "ALBUM", "albumshare"},
};

template <typename Key>
const CodecInfo& Find(Key CodecInfo::*field, Key key) {
    const CodecInfo* found = std::ranges::find(kCodecs, key, field);
    return found == std::end(kCodecs) ? kUnknown : *found;
}

const CodecInfo& FirstOf(std::string_view list) {
    return Find(&CodecInfo::name, list.substr(0, list.find(' ')));
}

void AppendNumber(std::string& text, int number) {
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    text.append(digits, end);
}

void AddPayload(MediaLines& lines, int payloadType, std::string_view name, int clock) {
    if (!lines.payloads.empty()) lines.payloads += ' ';
    AppendNumber(lines.payloads, payloadType);
    lines.rtpmap += "a=rtpmap:";
    AppendNumber(lines.rtpmap, payloadType);
    lines.rtpmap += ' ';
    lines.rtpmap += name;
    lines.rtpmap += '/';
    AppendNumber(lines.rtpmap, clock);
    lines.rtpmap += "\r\n";
}

MediaLines AllLines(std::string_view list, int clock) {
    MediaLines lines;
    ForEachWord(list, ' ', [&](std::string_view name) {
        AddPayload(lines, Codec::PayloadTypeOfName(name), name, clock);
        return false;
    });
    return lines;
}

/// The lines of the first name in the list that stands for `id`, an unknown name standing for G.729.
MediaLines LinesFor(std::string_view list, CodecId id, int clock) {
    MediaLines lines;
    ForEachWord(list, ' ', [&](std::string_view name) {
        if (Codec::IdFromName(name) != id) return false;
        AddPayload(lines, Codec::PayloadTypeOfName(name), name, clock);
        return true;
    });
    return lines;
}

std::string SizeParameter(const VideoSizeInfo& size, int frameRate) {
    return FormatString("%s=%d", size.keyword, kBaseFrameRate / std::max(frameRate, 1));
}

/// What a decoder must manage for all the formats that were added.
class H264Limits {
public:
    H264Limits& Add(VideoSize size, int frameRate) {
        m_Level = std::max(m_Level, H264Level(size, frameRate));
        m_PerFrame = std::max(m_PerFrame, MacroblocksPerFrame(size));
        m_PerSecond = std::max(m_PerSecond, MacroblocksPerSecond(size, frameRate));
        return *this;
    }

    std::string FmtpLine() const {
        if (m_Level == 0) return {};
        return FormatString("a=fmtp:%d profile-level-id=4280%02X;max-mbps=%d;max-fs=%d;max-smbps=%d\r\n",
                            Codec::PayloadType(CodecId::H264), m_Level, m_PerSecond, m_PerFrame, m_PerSecond);
    }

private:
    int m_Level = 0;
    int m_PerFrame = 0;
    int m_PerSecond = 0;
};

}  // namespace

Codec::Codec(std::string audioCodecs, std::string videoCodecs, const VideoFormats& formats)
    : m_AudioCodecs(std::move(audioCodecs)), m_VideoCodecs(std::move(videoCodecs)), m_VideoFormats(formats) {
    std::erase_if(m_VideoFormats, [this](const VideoFormat& format) { return !HasVideoCodec(format.Name); });
}

CodecId Codec::IdFromName(std::string_view name) {
    const CodecId id = Find(&CodecInfo::name, name).id;
    return id == CodecId::None ? CodecId::G729 : id;
}

int Codec::PayloadType(CodecId id) {
    return Find(&CodecInfo::id, id).payloadType;
}

bool Codec::IsCollaborationPayload(std::string_view text) {
    return !Find(&CodecInfo::name, text).kind.empty();
}

std::string_view Codec::CollaborationKind(CodecId id) {
    return Find(&CodecInfo::id, id).kind;
}

MediaLines Codec::CollaborationLines(CodecId id) {
    const CodecInfo& codec = Find(&CodecInfo::id, id);
    MediaLines lines;
    if (!codec.kind.empty()) AddPayload(lines, codec.payloadType, codec.serviceTag, codec.clock);
    return lines;
}

std::string Codec::VideoFmtpLine(CodecId id, VideoSize size, int frameRate) {
    if (id == CodecId::H264) return H264Limits().Add(size, frameRate).FmtpLine();
    const VideoSizeInfo* info = FindVideoSize(size);
    return info ? FormatString("a=fmtp:%d %s\r\n", PayloadType(id), SizeParameter(*info, frameRate)) : "";
}

CodecId Codec::FirstAudioCodecId() const {
    const CodecInfo& first = FirstOf(m_AudioCodecs);
    return first.clock == kAudioClock && first.id != CodecId::L16 ? first.id : CodecId::G729;
}

CodecId Codec::FirstVideoCodecId() const {
    const CodecInfo& first = FirstOf(m_VideoCodecs);
    return first.clock == kVideoClock ? first.id : CodecId::H263Plus;
}

bool Codec::HasAudioCodec(std::string_view name) const {
    return !name.empty() && Contains(m_AudioCodecs, name);
}

bool Codec::HasVideoCodec(std::string_view name) const {
    return !name.empty() && Contains(m_VideoCodecs, name);
}

MediaLines Codec::AudioLinesFor(CodecId id) const {
    return AudioLinesFor(m_AudioCodecs, id);
}

MediaLines Codec::AudioLinesFor(std::string_view audioCodecs, CodecId id) {
    return LinesFor(audioCodecs, id, kAudioClock);
}

MediaLines Codec::VideoLinesFor(CodecId id) const {
    return LinesFor(m_VideoCodecs, id, kVideoClock);
}

MediaLines Codec::AllAudioLines() const {
    return AllLines(m_AudioCodecs, kAudioClock);
}

MediaLines Codec::AllVideoLines() const {
    H264Limits h264;
    std::map<int, std::map<VideoSize, int>> highestRates;  // By payload type.
    for (const VideoFormat& format : m_VideoFormats) {
        if (IdFromName(format.Name) == CodecId::H264) {
            h264.Add(format.Size, format.FrameRate);
        } else {
            int& rate = highestRates[PayloadTypeOfName(format.Name)][format.Size];
            rate = std::max(rate, format.FrameRate);
        }
    }

    MediaLines lines = AllLines(m_VideoCodecs, kVideoClock);
    lines.fmtp = h264.FmtpLine();
    for (const auto& [payloadType, rates] : highestRates) {
        lines.fmtp += FormatString("a=fmtp:%d ", payloadType);
        for (const VideoSizeInfo& size : kVideoSizes) {
            if (rates.contains(size.size)) lines.fmtp += SizeParameter(size, rates.at(size.size)) + " ";
        }
        lines.fmtp += "\r\n";
    }
    return lines;
}

}  // namespace ilumerio
