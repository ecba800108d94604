#pragma once

#include "weather/Tokens.h"

namespace ilumerio::metar {

/// Decodes what follows the next "RMK". A remark that is given twice is doubtful, and leaves its fields missing.
void DecodeMetarRemarks(TokenCursor tokens, DecodedMetar& report);

}  // namespace ilumerio::metar
