#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CallRecord.h"

/// The engine's part of the text with which one client hands its calls to another client of the same account.
namespace ilumerio {

/// "<E><Cs>", a "<C>" element for each call, "</Cs></E>".
std::string WriteHandoffText(const std::vector<CallRecord>& calls);

/// Reads what stood inside "<E>". Like the SIP stack with its dialogs, it keeps the last of several calls.
/// Empty when the text is malformed or has no call that could go on.
std::optional<CallRecord> ReadHandoffText(std::string_view text);

/// Either of those texts as the log may show it.
std::string MaskMediaKeys(std::string_view text);

}  // namespace ilumerio
