#pragma once

#include "weather/Tokens.h"

namespace ilumerio::metar {

bool IsReportType(Token token);
bool IsStation(Token token);

/// Reads the groups up to "RMK" or the end. False when something else stands in the station's place.
bool DecodeMetarBody(TokenCursor& tokens, DecodedMetar& report);

}  // namespace ilumerio::metar
