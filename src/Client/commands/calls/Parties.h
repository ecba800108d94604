#pragma once

#include <string>
#include <vector>

#include "Client/protocol/Envelope.h"
#include "xEngine/calls/Conference.h"

/// How an event lists who takes part in a conference.
namespace ilumerio {

class DisplayNames;

/// Adds `element` with "sipid", "callid" and "display".
void AddParty(Envelope& event, const DisplayNames& names, std::string_view element, const ConferenceParty& party);

/// Adds "party<number>" and so on for those of `invited` that the conference has called, in that order.
void AddNumberedParties(Envelope& event, const DisplayNames& names, const std::vector<std::string>& invited,
                        const StartedConference& conference, int number);

}  // namespace ilumerio
