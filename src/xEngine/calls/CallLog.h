#pragma once

#include <string>

#include "model/CallRecord.h"

/// The timing of a call, and its entry in the call log. Only audio calls are logged.
namespace ilumerio {

void StartCallLog(CallRecord& call);

/// The duration counts from now.
void MarkConnected(CallRecord& call);

/// The entry of a call that ends now. Only an incoming call can be `missed`.
std::string CallLogEntry(const CallRecord& call, bool missed);

/// The entry of a call that was refused before it rang.
std::string MissedCallEntry(const std::string& sipId);

}  // namespace ilumerio
