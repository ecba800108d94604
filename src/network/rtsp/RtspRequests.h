#pragma once

#include <optional>
#include <string>

#include "platform/net/Endpoint.h"

namespace ilumerio {

struct RtspStreamParams {
    int codecNumber = 0;
    std::string codecName;  ///< Chooses a video stream's SDP.
    std::string streamName;
    std::string trackId;  ///< Of a video stream.
    int width = 0;
    int height = 0;
    int localRtpPort = 0;
    int secondLocalPort = 0;  ///< For the video track when playing.
    Endpoint server{kLoopbackAddress, 554};
    std::string enc;  ///< The stream's media key. Never logged.
    bool record = true;
    bool audio = false;
};

/// The texts of one session's requests. Their URLs always name 127.0.0.1:554, wherever the server is.
class RtspRequests {
public:
    explicit RtspRequests(RtspStreamParams params) : m_Params(std::move(params)) {}

    /// False when a text would break out of its line.
    bool AreSafe() const;

    // Each of these takes the next CSeq.
    std::string Announce();
    std::string Describe();
    std::string Setup();
    std::string SetupSecondTrack();
    std::string Record();
    std::string Play();

    /// Empty without a session.
    std::string Teardown();

    /// Whether `reply` is a 200 whose third line has the CSeq of the latest request.
    bool CheckReply(std::string_view reply) const;

    /// Keeps the session, and returns the server's RTP port, which must follow it; 0 without one.
    int ParseSetupReply(std::string_view reply);

private:
    std::string Request(std::string_view method, const std::string& suffix, const std::string& headers);
    std::string SetupOf(const std::string& track, int port, const char* mode);
    std::string Sdp() const;

    const RtspStreamParams m_Params;
    int m_Sequence = 0;
    std::string m_Session;
};

}  // namespace ilumerio
