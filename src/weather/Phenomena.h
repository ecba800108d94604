#pragma once

#include <span>
#include <string_view>

/// The weather codes, in the order in which they are tried against the start of a text.
namespace ilumerio::metar {

using Codes = std::span<const std::string_view>;

/// Of the report's body, without their intensity.
Codes PresentWeatherCodes();

/// Of recent weather and partial obscurations, with their intensity.
Codes RemarkPhenomena();

/// Of obscurations at the surface and aloft.
Codes ObscuringPhenomena();

}  // namespace ilumerio::metar
