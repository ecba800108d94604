#pragma once

#include <string>

#include "weather/DecodedMetar.h"

namespace ilumerio {

enum class MetarResult { Decoded = 0, NoText = 8, NoStation = 12 };

/// Decodes the first METAR or SPECI report of `text`. Groups that it does not know are skipped.
MetarResult DecodeMetarReport(const char* text, metar::DecodedMetar& report);

struct MetarDecoder {
    /// Finds the report of `station` among those in `reports`. False, with `celsius` untouched, when there is none
    /// or it gives no temperature.
    static bool GetTemperature(const std::string& reports, const std::string& station, int& celsius);
};

}  // namespace ilumerio
