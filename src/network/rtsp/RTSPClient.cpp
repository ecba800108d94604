#include "network/rtsp/RTSPClient.h"

#include <array>

#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kSilenceLimit{60};
constexpr size_t kMaxReplySize = 65536;

const char* TrueOrFalse(bool value) {
    return value ? "true" : "false";
}

}  // namespace

RTSPClient::~RTSPClient() {
    Stop();
    m_Poller.Wake();
    Join();
    if (!m_Launched) return;
    m_Stream.Write(AsBytes(m_Requests->Teardown()));
    m_Stream.Flush();
}

void RTSPClient::Init(const RtspStreamParams& params) {
    Log(LogModule::Tcp,
        "RTSP Client Init Called  codec= [%d], codecString= [%s], localPort=[%d], isAudioChannel=[%s]\n ",
        params.codecNumber, params.codecName, params.localRtpPort, TrueOrFalse(params.audio));
    m_Params = params;
    m_Requests.emplace(params);
    Start();
}

void RTSPClient::Run() {
    RtspRequests& requests = *m_Requests;
    if (!requests.AreSafe() || !Connect()) return Fail();
    if (!Exchange(m_Params.record ? requests.Announce() : requests.Describe())) return;
    const auto setup = Exchange(requests.Setup());
    if (!setup) return;
    const int port = requests.ParseSetupReply(*setup);

    m_Launched = m_Params.record ? Exchange(requests.Record()) && port != 0
                                 : Exchange(requests.SetupSecondTrack()) && Exchange(requests.Play());
    if (!m_Launched) return;
    m_Listener.OnStreamLaunched(port, !m_Params.record);
    Log(LogModule::Tcp, "RTSPClient::%s LaunchStream with remoteRtpPort as %d and isAudioChannel == %s\n",
        m_Params.record ? "recordCMD" : "PLAY", port, TrueOrFalse(m_Params.audio));
}

bool RTSPClient::Connect() {
    m_Deadline = Clock::now() + kSilenceLimit;
    const auto wait = [this](PollItem& socket) { return Wait(socket); };
    return m_Stream.Connect(m_Params.server.AddressText(), m_Params.server.port, wait) ==
               ClientStream::ConnectResult::Connected &&
           (!m_Tls.IsEnabled() || m_Stream.StartTls(m_Tls, wait));
}

std::optional<std::string> RTSPClient::Exchange(const std::string& request) {
    m_Stream.Write(AsBytes(request));
    const auto reply = WaitForReply();
    if (!reply) Fail();
    return reply && m_Requests->CheckReply(*reply) ? reply : std::nullopt;
}

std::optional<std::string> RTSPClient::WaitForReply() {
    std::string reply;
    std::array<uint8_t, ClientStream::kReadSize> buffer;
    m_Deadline = Clock::now() + kSilenceLimit;
    while (!Contains(reply, "\r\n\r\n")) {
        if (reply.size() > kMaxReplySize || !m_Stream.Flush()) return std::nullopt;
        const IoResult result = m_Stream.Read(buffer);
        if (result.status == IoStatus::Ok) {
            reply += AsText({buffer.data(), result.size});
            m_Deadline = Clock::now() + kSilenceLimit;
        } else if (PollItem socket = m_Stream.ToPoll(); result.status != IoStatus::WouldBlock || !Wait(socket)) {
            return std::nullopt;
        }
    }
    return reply;
}

bool RTSPClient::Wait(PollItem& socket) {
    return !IsStopping() && Clock::now() < m_Deadline && m_Poller.WaitUntil({&socket, 1}, m_Deadline);
}

void RTSPClient::Fail() {
    if (!IsStopping()) m_Listener.OnRtspFailure();
}

}  // namespace ilumerio
