#pragma once

#include <optional>
#include <string>

/// The notices that buddies exchange: an INFO with a "P-P2P" header and an XML body.
namespace ilumerio::sip_stack {

enum class PeerAction { Unknown, Active, Accept, Buddy, Eliminate, Presence };

/// The value of a "P-P2P" header.
struct P2PHeader {
    /// The SBC writes the route that it takes in place of this.
    static constexpr std::string_view kAnyRoute = "##";

    PeerAction action = PeerAction::Unknown;
    std::string via{kAnyRoute};  ///< "private", "public" or "relay".
    bool reconfirm = false;

    static P2PHeader Parse(std::string_view value);

    /// The whole header line, with its CR LF.
    std::string Line() const;

    /// `via` as it stands in the header.
    std::string ViaValue() const;

    bool operator==(const P2PHeader&) const = default;
};

/// What a notice says of its sender. Numbers stay text until the SBC reads them.
struct P2PNoticeBody {
    std::string presence;
    std::string publicAddress;
    std::string publicPort;
    std::string privateAddress;
    std::string privatePort;
    std::string nat;
    std::string key;
    bool desktop = false;

    /// An empty text gives empty values; one that is no XML gives nothing.
    static std::optional<P2PNoticeBody> Parse(std::string_view body);

    /// The fields that a notice of this action carries.
    std::string Xml(PeerAction action) const;

    bool operator==(const P2PNoticeBody&) const = default;
};

}  // namespace ilumerio::sip_stack
