#pragma once

#include "model/VideoRateControl.h"
#include "xAudio/mediapath/rtp/RtcpSession.h"
#include "xAudio/mediapath/rtp/RtpPacket.h"

namespace ilumerio {

/// A loss report disguised as an RTP packet, so that it takes the same way as the audio, relays included.
namespace RateFeedbackReport {

void Encode(const LossReport& report, ByteWriter& writer);
bool Matches(const RtpHeader& header);
std::optional<LossReport> Decode(ByteView payload);

}  // namespace RateFeedbackReport

/// Steps the video frame rate down while the peer loses audio, and back up when it no longer does.
class FrameRateStepper {
public:
    void OnReport(const LossReport& report, VideoRateControl& video);

private:
    std::optional<size_t> m_Step;
    int m_InitialRate = 0;
    uint16_t m_WatchedSequence = 0;  ///< Of the first report without loss; a second must show that audio still flows.
};

}  // namespace ilumerio
