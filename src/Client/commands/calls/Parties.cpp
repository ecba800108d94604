/*
 * Writes conference parties into an event, each as one element holding both ids and a display
 * name.
 */
#include "Client/commands/calls/Parties.h"

#include "Client/windows/DisplayNames.h"

namespace ilumerio {

void AddParty(Envelope& event, const DisplayNames& names, std::string_view element, const ConferenceParty& party) {
    event.Open(element).Add("sipid", party.SipId).Add("callid", party.CallId);
    event.Add("display", names.GetDisplayName(party.SipId)).Close();
}

void AddNumberedParties(Envelope& event, const DisplayNames& names, const std::vector<std::string>& invited,
                        const StartedConference& conference, int number) {
    for (const std::string& sipId : invited) {
        const auto leg = conference.CallIds.find(sipId);
        // A contact without a call uses up no number: from 1, with a, b, c invited and b missing,
        // c becomes party2.
        if (leg == conference.CallIds.end()) continue;
        AddParty(event, names, "party" + std::to_string(number++), {sipId, leg->second});
    }
}

}  // namespace ilumerio
