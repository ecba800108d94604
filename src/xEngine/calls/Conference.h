#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/CallCollabInfo.h"
#include "model/VideoWindowLayout.h"

namespace ilumerio {

enum class ConferenceKind { None = 0, Audio = 1, Video = 2, AppShare = 3 };

struct ConferenceParty {
    std::string SipId;
    std::string CallId;  ///< Of the party's leg.
    bool Joined = false;
    bool HeldBack = false;  ///< Its leg waits for the video port that the first relayed leg obtains.
};

/// A conference that the user hosts: an ordinary call or session to each party, and no signalling of its own.
struct ConferenceEntry {
    ConferenceKind Kind = ConferenceKind::None;
    std::string ConferenceId;
    std::vector<ConferenceParty> Parties;
    bool MuteOnJoin = false;
    SessionRequest Request;  ///< What the legs of a sharing conference offer.

    // Video conferences.
    VideoWindowLayout Layout;    ///< Of every leg.
    std::string VideoLegCallId;  ///< The first leg, whose video port and key the later ones share.
    bool LegPrefix = false;      ///< The legs ask to be joined without a question.

    /// Null when the call is not a leg of this conference.
    ConferenceParty* FindParty(const std::string& callId);
    void RemoveParty(const std::string& callId);
    bool HasConnectedParty() const;
};

struct StartedConference {
    std::string ConferenceId;
    std::map<std::string, std::string> CallIds;  ///< Of the legs, by the parties' SIP ids.
};

/// The layout of a hosted video conference: the host at position 0, each position with its fixed SSRC.
VideoWindowLayout MakeConferenceLayout(WindowHandle window, const std::string& host,
                                       const std::vector<std::string>& parties);

/// The SDP lines that tell an invited party who takes part.
std::string VideoConferenceAttributes(const std::map<int, VideoParty>& parties);

/// Reads `SessionDescription::Parties`. An empty item holds a position too.
std::map<int, VideoParty> ParseParties(const std::string& text);

}  // namespace ilumerio
