#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xSip/stack/StackCallback.h"

/// The small bodies that a SIP server sends.
namespace ilumerio::sip_stack {

/// "application/simple-message-summary".
MessageSummary ReadMessageSummary(std::string_view body);

struct DtmfDigit {
    char digit = 0;
    int durationMs = -1;

    bool operator==(const DtmfDigit&) const = default;
};

/// "application/dtmf" and "application/dtmf-relay".
std::optional<DtmfDigit> ReadDtmf(std::string_view contentType, std::string_view body);

/// What stands before the "@" of each contact in a roaming contact list, scheme included.
std::vector<std::string> ReadRoamingContacts(std::string_view body);

}  // namespace ilumerio::sip_stack
