/*
 * Keeps the party list of a hosted conference and turns it into a window layout and into SDP
 * lines, and reads a party list back from text. Layout and parsed list share one form, a map from
 * position to SIP id and SSRC. The host stands at position 0 and the invited parties follow in
 * their order.
 */
#include "xEngine/calls/Conference.h"

#include <algorithm>
#include <array>

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// Positions beyond the table share its last value.
constexpr std::array<uint32_t, 5> kSsrcByPosition = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555};

}  // namespace

ConferenceParty* ConferenceEntry::FindParty(const std::string& callId) {
    const auto party = std::ranges::find(Parties, callId, &ConferenceParty::CallId);
    return party == Parties.end() ? nullptr : &*party;
}

void ConferenceEntry::RemoveParty(const std::string& callId) {
    const auto party = std::ranges::find(Parties, callId, &ConferenceParty::CallId);
    // An unknown id changes nothing. Erasing from the vector invalidates pointers that FindParty
    // gave for this party and for those after it.
    if (party != Parties.end()) Parties.erase(party);
}

bool ConferenceEntry::HasConnectedParty() const {
    return std::ranges::any_of(Parties, &ConferenceParty::Joined);
}

VideoWindowLayout MakeConferenceLayout(WindowHandle window, const std::string& host,
                                       const std::vector<std::string>& parties) {
    VideoWindowLayout layout;
    layout.Local.Parent = layout.Remote.Parent = window;
    layout.Conference = true;
    // Runs one step past the parties because the host takes position 0. Two parties fill positions
    // 0 to 2, and parties[0] lands at position 1.
    for (size_t position = 0; position <= parties.size(); ++position) {
        layout.Parties[static_cast<int>(position)] = {position == 0 ? host : parties[position - 1],
                                                      kSsrcByPosition[std::min(position, kSsrcByPosition.size() - 1)]};
    }
    return layout;
}

std::string VideoConferenceAttributes(const std::map<int, VideoParty>& parties) {
    std::string lines = FormatString("a=videoconf:true\r\na=parties:%d\r\n", parties.size());
    int count = 0;
    for (const auto& [position, party] : parties) {
        // Numbers the lines by a running count, not by position: parties at positions 0 and 2
        // become party0 and party1.
        lines += FormatString("a=party%d:%s;ssrc=%ld\r\n", count++, party.SipId, party.Ssrc);
    }
    return lines;
}

std::map<int, VideoParty> ParseParties(const std::string& text) {
    std::map<int, VideoParty> parties;
    int position = 0;
    for (const std::string& item : Split(text, '|')) {
        if (!item.empty()) {
            const auto [sipId, ssrc] = SplitAtFirst(item, ":");
            // Goes through 64 bits because an unsigned 32-bit SSRC may exceed what a signed 32-bit
            // number holds.
            parties[position] = {sipId, static_cast<uint32_t>(ToInt64(ssrc))};
        }
        // Counts empty items too, so "a:5||b:6" fills positions 0 and 2.
        ++position;
    }
    return parties;
}

}  // namespace ilumerio
