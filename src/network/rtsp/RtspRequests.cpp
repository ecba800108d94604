#include "network/rtsp/RtspRequests.h"

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kRecorder = "User-Agent: Xelvar Client\r\n";
constexpr std::string_view kPlayer = "User-Agent: Xelvar Media Player\r\n";
constexpr int kOk = 200;

}  // namespace

bool RtspRequests::AreSafe() const {
    return (m_Params.streamName + m_Params.trackId + m_Params.enc).find_first_of("\r\n") == std::string::npos;
}

std::string RtspRequests::Request(std::string_view method, const std::string& suffix, const std::string& headers) {
    return FormatString("%s rtsp://127.0.0.1:554/%s%s RTSP/1.0\r\nCSeq: %d\r\n%s\r\n", method, m_Params.streamName,
                        suffix, ++m_Sequence, headers);
}

std::string RtspRequests::Sdp() const {
    const std::string head = "v=0\r\no=- 0 0 IN IP4 127.0.0.0\r\nc=IN IP4 127.0.0.1\r\n";
    const std::string& codec = m_Params.codecName;
    if (m_Params.audio) return head + "m=audio 6970 RTP/AVP 0\r\nb=AS:64\r\na=control:trackid=audio\r\n";
    if (codec != "H263" && codec != "H263-1998" && codec != "H264" && codec != "H261") {
        return FormatString(
            "%sm=video 6970 RTP/AVP 96\r\nb=AS:64\r\na=rtpmap:96 MP4V-ES/96/1\r\na=control:trackid=%s\r\n", head,
            m_Params.trackId);
    }
    // The server expects the leading blanks, and the frame size with the height first.
    return FormatString(
        "%sm=video 6970 RTP/AVP %d\r\nb=AS:64\r\n a=rtpmap:96 %s/90000\r\n a=cliprect:0,0,%d,%d\r\n"
        " a=framesize:96 %d-%d\r\n a=control:trackid=%s\r\n",
        head, codec == "H261" ? 31 : 96, codec, m_Params.width, m_Params.height, m_Params.height, m_Params.width,
        m_Params.trackId);
}

std::string RtspRequests::Announce() {
    const std::string sdp = Sdp();
    return Request("ANNOUNCE", "",
                   FormatString("Content-Type: application/sdp\r\n%sContent-length: %d\r\n", kRecorder, sdp.size())) +
           sdp;
}

std::string RtspRequests::Describe() {
    return Request("DESCRIBE", "", FormatString("Accept: application/sdp\r\n%s", kPlayer));
}

std::string RtspRequests::SetupOf(const std::string& track, int port, const char* mode) {
    return Request(
        "SETUP", "/trackid=" + track,
        FormatString("Transport: RTP/AVP;unicast;client_port=%d-%d;mode=%s\r\n%sAccept-Language: en-US\r\nenc: %s\r\n",
                     port, port + 1, mode, kRecorder, m_Params.enc));
}

std::string RtspRequests::Setup() {
    return SetupOf(m_Params.audio ? "audio" : m_Params.trackId, m_Params.localRtpPort,
                   m_Params.record ? "record" : "play");
}

std::string RtspRequests::SetupSecondTrack() {
    return SetupOf(m_Params.trackId, m_Params.secondLocalPort, "play");
}

std::string RtspRequests::Record() {
    return Request("RECORD", "", FormatString("Session: %s\r\n%s", m_Session, kRecorder));
}

std::string RtspRequests::Play() {
    return Request("PLAY", "/", FormatString("Session: %s\r\nRange: npt=0.000-\r\n%s", m_Session, kPlayer));
}

std::string RtspRequests::Teardown() {
    if (m_Session.empty()) return {};
    return Request("TEARDOWN", "/trackid=" + m_Params.trackId, FormatString("Session: %s\r\n%s", m_Session, kRecorder));
}

bool RtspRequests::CheckReply(std::string_view reply) const {
    const auto lines = Tokenize(reply, "\r\n");
    return lines.size() >= 3 && ToInt(TextAfter(lines[0], " ")) == kOk && lines[2].starts_with("CSeq:") &&
           ToInt(TextAfter(lines[2], ":")) == m_Sequence;
}

int RtspRequests::ParseSetupReply(std::string_view reply) {
    const std::string rest = TextAfter(reply, "Session:");
    m_Session = rest.substr(0, rest.find_first_of("\r\n"));
    return ToInt(TextAfter(rest.substr(m_Session.size()), "server_port="));
}

}  // namespace ilumerio
