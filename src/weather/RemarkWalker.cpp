/*
 * Walks the tokens after "RMK" and stores each remark it recognises in the report. A table holds
 * one function per kind of remark; at each position they are tried in table order on a copy of the
 * cursor, and the first to accept moves the real one. A token that none accepts is passed over,
 * but the next attempt can still read it as the previous token. Counts per kind, kept for one
 * report, tell whether a remark has been given before.
 */
#include "weather/RemarkWalker.h"

#include <algorithm>
#include <functional>

#include "weather/Phenomena.h"
#include "weather/RemarkParsers.h"

namespace ilumerio::metar {
namespace {

/// Tries one kind of remark, which has been recognised `earlier` times in this report.
using RemarkKind = std::function<bool(TokenCursor&, DecodedMetar&, size_t earlier)>;

// Erase puts the field back to its default value from the second mention on. Keep stores what the
// parser leaves, for a field that gathers several groups.
enum class OnRepeat { Erase, Keep };

// Lets the parser work on a copy of its field, so a refusal leaves the report untouched even when
// the parser has already written part of it. The copy starts from the stored value, which is how a
// kept list grows. A third mention cannot bring an erased field back, because `earlier` stays
// above 0.
template <typename Field, typename Parser>
RemarkKind Kind(Field Remarks::*member, Parser parse, OnRepeat onRepeat = OnRepeat::Erase) {
    // Captures by value, since the function outlives this call in the static table.
    return [=](TokenCursor& tokens, DecodedMetar& report, size_t earlier) {
        Field field = report.remarks.*member;
        if (!parse(tokens, field)) return false;
        report.remarks.*member = earlier > 0 && onRepeat == OnRepeat::Erase ? Field() : std::move(field);
        return true;
    };
}

RemarkKind Flag(bool Remarks::*member, std::string_view word) {
    // The assigned value is also the result, so a word that does not match is a refusal. `word` is
    // only a view and has to live as long as the table, as string literals do.
    return Kind(member, [word](TokenCursor& tokens, bool& flag) { return flag = tokens.Accept(word); });
}

/// "FG SCT000" names the cause of one of the body's two partial obscurations.
bool PartialObscurationPhenomenon(TokenCursor& tokens, DecodedMetar& report, size_t earlier) {
    auto& phenomena = report.remarks.partialObscurationPhenomena;
    const auto& amounts = report.partialObscurationAmounts;
    const Token phenomenon = tokens.Previous();
    const Token amount = tokens.Take();
    // The first two mentions must follow the order of the body: with the amounts SCT000 and
    // BKN000, the first has to name SCT000 and the second BKN000. After that, either amount counts
    // as a repeat.
    const bool expected =
        earlier < amounts.size() ? amount == amounts[earlier] : IsOneOf(amount, {amounts[0], amounts[1]});
    if (!expected || std::ranges::count(RemarkPhenomena(), phenomenon) == 0) return false;
    if (earlier < phenomena.size()) {
        phenomena[earlier] = phenomenon;
    } else {
        // A further mention does not show which of the earlier ones it repeats, so all are
        // cleared.
        phenomena = {};
    }
    return true;
}

/// In the order in which they are tried.
const std::vector<RemarkKind>& RemarkKinds() {
    using namespace remark;
    using R = Remarks;
    // The position of a kind is also its index in the counts, which take their size from this
    // table. The table is built once, on first use.
    static const std::vector<RemarkKind> kinds = {
        Kind(&R::tornado, Tornado),
        Kind(&R::stationType, StationType),
        Kind(&R::peakWind, PeakWindGroup),
        Kind(&R::windShift, WindShiftGroup),
        Kind(&R::towerVisibility, TowerVisibility),
        Kind(&R::surfaceVisibility, SurfaceVisibility),
        Kind(&R::variableVisibility, VariableVisibility),
        Kind(&R::secondSiteVisibility, SecondSiteVisibility),
        Kind(&R::lightning, LightningGroup),
        Kind(&R::thunderstorm, ThunderstormLocation),
        Kind(&R::recentWeather, RecentWeatherGroup, OnRepeat::Keep),
        Kind(&R::variableCeiling, VariableCeiling),
        Kind(&R::secondSiteCeiling, SecondSiteCeiling),
        Flag(&R::pressureFallingRapidly, "PRESFR"),
        Flag(&R::pressureRisingRapidly, "PRESRR"),
        Kind(&R::seaLevelPressure, SeaLevelPressure),
        PartialObscurationPhenomenon,
        Kind(&R::sectorVisibility, SectorVisibility),
        Kind(&R::hail, HailGroup),
        Kind(&R::virga, Virga),
        Kind(&R::surfaceObscuration, SurfaceObscurationGroup),
        Kind(&R::ceiling, CeilingGroup),
        Kind(&R::variableSky, VariableSkyGroup),
        Kind(&R::obscurationAloft, ObscurationAloftGroup),
        Flag(&R::noSpeci, "NOSPECI"),
        Flag(&R::lastReport, "LAST"),
        Kind(&R::synopticClouds, SynopticCloudTypes),
        Kind(&R::snowIncrease, SnowIncreaseGroup),
        Kind(&R::snowDepth, SnowDepthGroup),
        Kind(&R::waterEquivalentOfSnow, WaterEquivalentOfSnow),
        Kind(&R::sunshineMinutes, Sunshine),
        Kind(&R::hourlyPrecipitation, HourlyPrecipitation),
        Kind(&R::sixHourPrecipitation, SixHourPrecipitation),
        Kind(&R::dayPrecipitation, DayPrecipitation),
        Kind(&R::preciseTemperature, TemperatureInTenths),
        Kind(&R::sixHourMaximum, SixHourMaximum),
        Kind(&R::sixHourMinimum, SixHourMinimum),
        Kind(&R::dayTemperature, DayTemperature),
        Kind(&R::pressureTendency, PressureTendencyGroup),
        Flag(&R::presentWeatherSensorMissing, "PWINO"),
        Flag(&R::freezingRainSensorMissing, "FZRANO"),
        Flag(&R::lightningSensorMissing, "TSNO"),
        Flag(&R::maintenanceNeeded, "$"),
        Flag(&R::runwayRangeMissing, "RVRNO"),
        Flag(&R::precipitationSensorMissing, "PNO"),
        Kind(&R::visibilitySensorMissing, VisibilitySensorMissing),
        Kind(&R::ceilingSensorMissing, CeilingSensorMissing),
        Kind(&R::dispatchVisualRange, DispatchVisualRange),
    };
    return kinds;
}

bool OfferToken(TokenCursor& tokens, DecodedMetar& report, std::vector<size_t>& counts) {
    for (size_t kind = 0; kind < counts.size(); ++kind) {
        // A parser that refuses may have moved its cursor, so each one gets a fresh copy. One that
        // accepts has to move it, or DecodeMetarRemarks would be offered the same token without
        // end.
        if (TokenCursor trial = tokens; RemarkKinds()[kind](trial, report, counts[kind])) {
            tokens = trial;
            ++counts[kind];
            return true;
        }
    }
    return false;
}

/// Radar data, and a dispatch range written in two tokens, have a second token that would be misread.
bool HasUndecodedValue(Token token) {
    // "DVR/1200FT" carries its value behind the slash, so no second token is dropped for it.
    return token == "RADAT" || (token.starts_with("DVR") && token.find('/') == Token::npos);
}

}  // namespace

void DecodeMetarRemarks(TokenCursor tokens, DecodedMetar& report) {
    // Accept consumes the "RMK" itself. Without one the cursor runs to the end, and no remark is
    // read.
    while (!tokens.AtEnd() && !tokens.Accept("RMK"))
        tokens.Take();
    std::vector<size_t> counts(RemarkKinds().size());
    while (!tokens.AtEnd()) {
        // The inner Take() runs only for a token that every kind has refused; the last one drops
        // the value that belongs to it.
        if (!OfferToken(tokens, report, counts) && HasUndecodedValue(tokens.Take())) tokens.Take();
    }
}

}  // namespace ilumerio::metar
