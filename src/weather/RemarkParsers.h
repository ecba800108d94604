/*
 * Declares the parsers that the remark walker tries in turn on the tokens after "RMK". Each gets
 * the cursor and the one field it fills, and returns true when it recognises the remark at the
 * cursor. On true it must have consumed at least one token, because the walker goes on from where
 * the cursor then stands.
 */
#pragma once

#include "weather/Tokens.h"

/// A parser for each kind of remark. One that returns false may have moved the cursor and changed its field;
/// the walker hands it copies.
namespace ilumerio::metar::remark {

// In plain language.
bool Tornado(TokenCursor& tokens, TornadicActivity& tornado);
bool StationType(TokenCursor& tokens, std::string& type);
bool PeakWindGroup(TokenCursor& tokens, PeakWind& wind);
bool WindShiftGroup(TokenCursor& tokens, WindShift& shift);
// Also reads the token before the cursor, for the frequency.
bool LightningGroup(TokenCursor& tokens, Lightning& lightning);
bool ThunderstormLocation(TokenCursor& tokens, Thunderstorm& storm);
// Adds to `entries` instead of replacing them, so that several groups fill one list.
bool RecentWeatherGroup(TokenCursor& tokens, std::vector<RecentWeather>& entries);
bool HailGroup(TokenCursor& tokens, Hail& hail);
bool Virga(TokenCursor& tokens, Presence& virga);
bool VisibilitySensorMissing(TokenCursor& tokens, Presence& sensor);
bool CeilingSensorMissing(TokenCursor& tokens, Presence& sensor);

// Visibility and sky.
bool TowerVisibility(TokenCursor& tokens, Reading<float>& miles);
bool SurfaceVisibility(TokenCursor& tokens, Reading<float>& miles);
// Begins with "VIS", as the next two do; what follows that word decides which of them accepts.
bool VariableVisibility(TokenCursor& tokens, Span<float>& miles);
bool SecondSiteVisibility(TokenCursor& tokens, Located<float>& miles);
bool SectorVisibility(TokenCursor& tokens, Located<float>& miles);
// Accepts only the form written in one token, such as "DVR/1200FT".
bool DispatchVisualRange(TokenCursor& tokens, VisualRange& range);
bool VariableCeiling(TokenCursor& tokens, Span<int>& ceiling);
// Needs exactly three digits after "CIG", where VariableCeiling needs two numbers joined by a V.
bool SecondSiteCeiling(TokenCursor& tokens, Located<int>& ceiling);
bool CeilingGroup(TokenCursor& tokens, Ceiling& ceiling);
bool SurfaceObscurationGroup(TokenCursor& tokens, SurfaceObscuration& obscuration);
bool VariableSkyGroup(TokenCursor& tokens, VariableSky& sky);
// Refuses a layer at "000", the form in which the walker looks for partial obscurations.
bool ObscurationAloftGroup(TokenCursor& tokens, ObscurationAloft& obscuration);

// Coded measurements.
bool SeaLevelPressure(TokenCursor& tokens, Measurement<float>& pressure);
bool SynopticCloudTypes(TokenCursor& tokens, SynopticClouds& clouds);
bool SnowIncreaseGroup(TokenCursor& tokens, SnowIncrease& snow);
bool SnowDepthGroup(TokenCursor& tokens, SnowDepth& snow);
bool WaterEquivalentOfSnow(TokenCursor& tokens, Reading<float>& inches);
bool Sunshine(TokenCursor& tokens, Measurement<int>& minutes);
bool HourlyPrecipitation(TokenCursor& tokens, Reading<float>& inches);
bool SixHourPrecipitation(TokenCursor& tokens, Measurement<float>& inches);
bool DayPrecipitation(TokenCursor& tokens, Measurement<float>& inches);
bool TemperatureInTenths(TokenCursor& tokens, PreciseTemperature& degrees);
bool SixHourMaximum(TokenCursor& tokens, Reading<float>& degrees);
bool SixHourMinimum(TokenCursor& tokens, Reading<float>& degrees);
bool DayTemperature(TokenCursor& tokens, Span<float>& degrees);
bool PressureTendencyGroup(TokenCursor& tokens, PressureTendency& tendency);

}  // namespace ilumerio::metar::remark
