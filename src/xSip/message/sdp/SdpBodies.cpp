#include "xSip/message/sdp/SdpBodies.h"

#include "xSip/message/SharedLines.h"
#include "xSip/message/sdp/Codec.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kSendReceive = "a=sendrecv\r\n";
constexpr std::string_view kPlainProfile = "RTP/AVP";
constexpr std::string_view kSecureProfile = "RTP/SAVP";
constexpr std::string_view kOfferCaps = "a=x-caps:34 8455:352:288:15.0:250000:1;12551:176:144:15.0:180000:1\r\n";
constexpr std::string_view kAnswerCaps = "a=x-caps:34 8378:352:288:15.0:250000:1\r\n";

Codec CodecsOf(const SipStackConfig& config, const VideoFormats& formats = {}) {
    return Codec(config.audioCodecs, config.videoCodecs, formats);
}

MediaLines OwnAudio(const SipStackConfig& config, const SipCall& call) {
    return Codec::AudioLinesFor(config.audioCodecs, call.audio.CodecId);
}

MediaLines OwnVideo(const SipStackConfig& config, const SipCall& call) {
    const SdpMedia& video = call.video;
    MediaLines lines = CodecsOf(config).VideoLinesFor(video.CodecId);
    lines.fmtp = Codec::VideoFmtpLine(video.CodecId, static_cast<VideoSize>(video.Resolution), video.FrameRate);
    return lines;
}

std::string Session(std::string_view kind, std::string_view origin, std::string_view connection) {
    // Room for the session, its audio and its video, which are appended to it.
    constexpr size_t kUsualSize = 512;
    std::string sdp;
    sdp.reserve(kUsualSize);
    sdp.append("v=0\r\no=- 0 0 IN IP4 ").append(origin).append("\r\ns=xelvar-").append(kind);
    sdp.append("-session\r\nc=IN IP4 ").append(connection).append("\r\nt=0 0\r\n");
    return sdp;
}

std::string Session(std::string_view kind, const SdpMedia& media) {
    return Session(kind, media.LocalAddress, media.LocalAddress);
}

void AppendAudio(std::string& sdp, const SipCall& call, const MediaLines& codecs,
                 std::string_view lastLines = kSendReceive, std::string_view profile = kPlainProfile) {
    sdp.append("m=audio ").append(std::to_string(call.audio.LocalPort)).append(" ").append(profile).append(" ");
    sdp.append(codecs.payloads).append(" 101\r\n").append(codecs.rtpmap);
    sdp.append("a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n").append(lastLines);
}

std::string Audio(const SipCall& call, const MediaLines& codecs, std::string_view lastLines = kSendReceive,
                  std::string_view profile = kPlainProfile) {
    std::string sdp;
    AppendAudio(sdp, call, codecs, lastLines, profile);
    return sdp;
}

std::string Video(const SipCall& call, const MediaLines& codecs, std::string_view profile = kPlainProfile) {
    return FormatString("m=video %d %s %s\r\n%s%s%s", call.video.LocalPort, profile, codecs.payloads, codecs.rtpmap,
                        codecs.fmtp, kSendReceive);
}

std::string CryptoLines(const SdpMedia& media) {
    const CryptoInfo& crypto = media.LocalCrypto;
    if (!crypto.Enabled) return {};
    return FormatString("a=crypto:2 %s inline:%s|2^31|1:1\r\na=encryption:required\r\n", crypto.Suite, crypto.Key);
}

/// An "OCS" server wants SRTP, and picture sizes in "a=x-caps".
std::string SecureSession(const SipCall& call, const MediaLines& audio, MediaLines video, std::string_view caps) {
    const std::string sdp = Session(call.video.MediaValid ? "audiovideo" : "audio", call.audio) +
                            Audio(call, audio, kSendReceive, kSecureProfile) + CryptoLines(call.audio);
    video.fmtp = caps;
    return call.video.MediaValid ? sdp + Video(call, video, kSecureProfile) + CryptoLines(call.video) : sdp;
}

std::string CollaborationAttributes(const SdpMedia& collab) {
    if (collab.CodecId == CodecId::AppShare || collab.CodecId == CodecId::DesktopShare) {
        return FormatString("a=control:%s\r\n", collab.Mode == ShareMode::FullControl ? "full" : "partial");
    }
    return FormatString("a=file:%s\r\na=bytes:%d\r\n", WithoutLineBreaks(collab.FileName), collab.FileSize);
}

std::string CollaborationSession(const SipCall& call, const MediaLines& audio, std::string_view offerLines = {}) {
    const SdpMedia& collab = call.collab;
    const MediaLines codec = Codec::CollaborationLines(collab.CodecId);
    const bool known = !codec.payloads.empty();
    return Session("collaboration", collab) +
           FormatString("m=%s %d %s %s\r\n%s%s%s%s", known ? "collaboration" : "", collab.LocalPort, kPlainProfile,
                        codec.payloads, codec.rtpmap, kSendReceive, known ? CollaborationAttributes(collab) : "",
                        offerLines) +
           (call.audio.MediaValid ? Audio(call, audio) : "");
}

/// Accepting video: always both media, and never SRTP.
std::string AnswerWithVideo(const SipStackConfig& config, const SipCall& call) {
    return Session("audiovideo", call.audio) + Audio(call, OwnAudio(config, call)) +
           Video(call, OwnVideo(config, call));
}

std::string SessionAnswer(const SipStackConfig& config, const SipCall& call) {
    const MediaLines audio = OwnAudio(config, call);
    const bool audioAndVideo = call.audio.MediaValid && call.video.MediaValid;
    if (call.collab.MediaValid && !audioAndVideo) return CollaborationSession(call, audio);
    if (!call.audio.MediaValid) return {};
    if (IsOcs(config)) return SecureSession(call, audio, OwnVideo(config, call), kAnswerCaps);
    if (audioAndVideo) return AnswerWithVideo(config, call);
    std::string sdp = Session("audio", call.audio);
    AppendAudio(sdp, call, audio);
    return sdp;
}

/// Gives the description the call's version, raised first when it differs from the one before.
std::string Stamped(const SipCall& call, std::string sdp) {
    if (sdp.empty()) return sdp;
    SdpOrigin& origin = call.origin;
    if (!origin.last.empty() && origin.last != sdp) ++origin.version;
    origin.last = sdp;
    ReplaceFirst(sdp, "o=- 0 0 ", "o=- 0 " + std::to_string(origin.version) + " ");
    return sdp;
}

std::string Offer(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats) {
    const Codec codecs = CodecsOf(config, formats);
    const MediaLines audio = codecs.AllAudioLines();
    if (call.collab.MediaValid) {
        const bool desktop = call.collab.CodecId == CodecId::AppShare && call.collab.DesktopShare;
        return CollaborationSession(call, audio, desktop ? "a=share:desktop\r\n" : "");
    }
    if (!call.audio.MediaValid) return {};
    if (IsOcs(config)) return SecureSession(call, audio, codecs.AllVideoLines(), kOfferCaps);
    if (!call.video.MediaValid) {
        const std::string conference = call.audioConference ? call.conferenceAttributes : "";
        return Session("audio", call.audio) + Audio(call, audio, conference + std::string(kSendReceive));
    }
    MediaLines video = codecs.AllVideoLines();
    video.fmtp += call.conferenceAttributes;
    return Session("audiovideo", call.audio) + Audio(call, audio) + Video(call, video) +
           (call.autoEngage ? "a=autoengage\r\n" : "");
}

/// Through the dial-out account a hold offers every medium of the call again, as any new offer must (RFC 3264 8), and
/// says so by its direction, not by the address 0.0.0.0 (8.4). Between peers it has the audio alone, at 0.0.0.0.
std::string HoldOrResume(const SipStackConfig& config, const SipCall& call, bool hold) {
    if (!call.audio.MediaValid) return {};
    if (call.useDialoutConfig) {
        // A far end that holds us already is held in turn by marking the audio inactive.
        const MediaDirection held = call.peerReceives ? MediaDirection::SendOnly : MediaDirection::Inactive;
        return WithDirection(SessionAnswer(config, call), hold ? held : MediaDirection::SendReceive);
    }
    const std::string connection = hold ? "0.0.0.0" : call.audio.LocalAddress;
    return Session("audio", call.audio.LocalAddress, connection) +
           Audio(call, OwnAudio(config, call), hold ? "a=sendonly\r\n" : kSendReceive);
}

}  // namespace

std::string BuildOfferSdp(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats) {
    return Stamped(call, Offer(config, call, formats));
}

std::string BuildSessionAnswerSdp(const SipStackConfig& config, const SipCall& call, MediaDirection direction) {
    return Stamped(call, WithDirection(SessionAnswer(config, call), direction));
}

std::string BuildAnswerSdp(const SipStackConfig& config, const SipCall& call) {
    return Stamped(call, AnswerWithVideo(config, call));
}

std::string BuildSdpWithVideo(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats) {
    return Stamped(call, Session("audiovideo", call.video) + Audio(call, OwnAudio(config, call)) +
                             Video(call, CodecsOf(config, formats).AllVideoLines()));
}

std::string BuildSdpWithoutVideo(const SipStackConfig& config, const SipCall& call) {
    return Stamped(call, Session("audiovideo", call.audio) + Audio(call, OwnAudio(config, call)) +
                             FormatString("m=video 0 %s %s\r\na=inactive\r\n", kPlainProfile,
                                          CodecsOf(config).AllVideoLines().payloads));
}

std::string BuildHoldSdp(const SipStackConfig& config, const SipCall& call) {
    return Stamped(call, HoldOrResume(config, call, true));
}

std::string BuildResumeSdp(const SipStackConfig& config, const SipCall& call) {
    return Stamped(call, HoldOrResume(config, call, false));
}

}  // namespace ilumerio
