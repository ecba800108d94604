#pragma once

#include <optional>

#include "xEngine/calls/CallContext.h"

/// The sounds that go with calls. Without a sound player nothing plays.
namespace ilumerio {

/// The caller's own ring tone, the common one, or the beep of a waiting call.
void StartRinging(const CallContext& context, CallRecord& call);

/// The legs of a conference share one ringback, under the conference's id, until one of them answers.
void StartRingback(const CallContext& context, CallSet& calls, CallRecord& call);
void PlayBusyTone(const CallContext& context);
void StopTone(const CallContext& context, const std::string& handle);

/// Plays in place of the sound under `handle`. A character that is on no key plays nothing.
void PlayKeyTone(const CallContext& context, char character, std::string& handle);

/// The name of the tone file for a character on a telephone's keypad: its digit, "S" for "*" or "P" for "#".
std::optional<char> KeyToneOf(char character);

}  // namespace ilumerio
