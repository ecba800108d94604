#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/CodecId.h"
#include "model/VideoFormat.h"

namespace ilumerio {

/// What an "m=" section says about its codecs. Lines end in CR LF.
struct MediaLines {
    std::string payloads;  ///< "0 8 18".
    std::string rtpmap;
    std::string fmtp;
};

struct VideoChoice {
    VideoFormat format;
    int peerPayloadType = 0;
};

/// The account's codec preferences, as SDP needs them. A short-lived value.
class Codec {
public:
    /// The lists are names separated by blanks. Formats whose codec is not in the video list are dropped.
    Codec(std::string audioCodecs, std::string videoCodecs, const VideoFormats& formats = {});

    /// G.729 for a name that is not known. Case matters. A collaboration is named by its payload number.
    static CodecId IdFromName(std::string_view name);
    static int PayloadType(CodecId id);
    static int PayloadTypeOfName(std::string_view name) { return PayloadType(IdFromName(name)); }
    static bool IsCollaborationPayload(std::string_view text);

    /// "filetransfer", as in the P-Collaboration line; empty for an id that is no collaboration.
    static std::string_view CollaborationKind(CodecId id);
    static MediaLines CollaborationLines(CodecId id);
    static std::string VideoFmtpLine(CodecId id, VideoSize size, int frameRate);

    CodecId FirstAudioCodecId() const;
    CodecId FirstVideoCodecId() const;

    /// Whether the name occurs anywhere in the list, so "H263" is found in "H263-1998". The empty name never does.
    bool HasAudioCodec(std::string_view name) const;
    bool HasVideoCodec(std::string_view name) const;

    MediaLines AudioLinesFor(CodecId id) const;
    /// The same for a list of audio codecs, without making a `Codec` of it.
    static MediaLines AudioLinesFor(std::string_view audioCodecs, CodecId id);
    MediaLines VideoLinesFor(CodecId id) const;
    MediaLines AllAudioLines() const;
    MediaLines AllVideoLines() const;

    /// The best local format that the peer can take. `sdp` is the peer's, from its "m=video" line on.
    std::optional<VideoChoice> VideoCodecNegotiation(std::string_view sdp) const;

private:
    // Each improves on `best` where the attribute allows it, and tells whether it did.
    bool NegotiateH264(std::string_view fmtp, std::string_view name, VideoFormat& best) const;
    bool NegotiateFmtpSizes(std::string_view fmtp, std::string_view name, VideoFormat& best) const;
    bool NegotiateXCaps(std::string_view caps, std::string_view name, VideoFormat& best) const;
    bool TakeIfLarger(const VideoFormat& offered, VideoFormat& best) const;

    std::string m_AudioCodecs;
    std::string m_VideoCodecs;
    VideoFormats m_VideoFormats;
};

}  // namespace ilumerio
