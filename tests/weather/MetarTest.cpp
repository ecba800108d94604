/*
 * Checks the METAR decoder mostly through tables, whose rows pair a piece of report text with a
 * condition on what is decoded from it. Rows for the body follow a fixed station and time, and
 * rows for the remarks follow a fixed body as well. The remarks are also decoded cut short at
 * every length that still holds the station. The last two tests go through
 * `MetarDecoder::GetTemperature` instead, and check as well that it leaves its output alone when
 * it finds nothing.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <optional>

#include "weather/MetarDecoder.h"

namespace ilumerio::metar {
namespace {

using Strings = std::vector<std::string>;

// The condition is a plain function pointer, so a row's lambda must capture nothing. `r` is the
// remarks of `m`, passed separately to keep the rows short.
struct Case {
    const char* text;
    bool (*holds)(const DecodedMetar& m, const Remarks& r);
};

// Takes variable arguments because the preprocessor splits at commas inside braces: `Strings{"FG",
// "HZ"}` would otherwise count as two arguments. A row often uses just one of the parameters,
// hence the attributes.
#define HOLDS(...) \
    []([[maybe_unused]] const DecodedMetar& m, [[maybe_unused]] const Remarks& r) -> bool { return __VA_ARGS__; }

// For decimals such as 3.6 that have no exact binary form. Values such as 0.25 or 2.5 have one,
// and the rows compare them with `==`.
bool Near(double value, double wanted) {
    return std::abs(value - wanted) < 0.001;
}

DecodedMetar Decode(const std::string& text) {
    DecodedMetar report;
    // A check that lets the test go on, since gtest's fatal ones cannot be used in a function that
    // returns a value.
    EXPECT_EQ(DecodeMetarReport(text.c_str(), report), MetarResult::Decoded) << text;
    return report;
}

TEST(Metar, WholeReports) {
    const auto us = Decode("METAR ABCD 121651Z 18010KT 10SM FEW250 22/10 A3001 RMK AO2 SLP163 T02220100");
    EXPECT_EQ(std::tie(us.reportType, us.station, us.day, us.time.hour, us.time.minute),
              std::tuple("METAR", "ABCD", 12, 16, 51));
    EXPECT_EQ(std::tie(us.wind.direction, us.wind.speed, us.temperature, us.dewPoint), std::tuple(180, 10, 22, 10));
    EXPECT_EQ(us.visibility.statuteMiles, 10);
    // The decoder counts 30 metres for each hundred feet, so 250 gives 7500 where an exact
    // conversion would give 7620. `VV002` below becomes 60 in the same way.
    EXPECT_EQ(us.cloudLayers.at(0).metres, 7500);
    EXPECT_DOUBLE_EQ(us.altimeterInches, 30.01);
    // The group holds the last three digits in tenths: 163 is 16.3 above 1000. High numbers count
    // from 900 instead, as `SLP982` does among the remarks, giving 998.2.
    EXPECT_FLOAT_EQ(us.remarks.seaLevelPressure.value, 1016.3f);
    // Each half of `T02220100` is a sign digit and three digits in tenths: 0 222 is 22.2 and 0 100
    // is 10.0. A sign digit of 1 makes the value negative.
    EXPECT_FLOAT_EQ(us.remarks.preciseTemperature.temperature, 22.2f);
    EXPECT_FLOAT_EQ(us.remarks.preciseTemperature.dewPoint, 10.0f);

    const auto metric = Decode("EFGH 121650Z 24005MPS 9999 R24/1200 -SHRA BKN020CB M05/M12 Q1013 NOSIG");
    EXPECT_EQ(std::tie(metric.temperature, metric.dewPoint, metric.altimeterHectopascals), std::tuple(-5, -12, 1013));
    EXPECT_EQ(metric.visibility.metres, 9999);
    // A wind given in metres per second leaves this field unset; the `KT` groups fill it.
    EXPECT_EQ(metric.wind.speed, kMissing);
    EXPECT_EQ(metric.cloudLayers.at(0).other, "CB");

    DecodedMetar report;
    EXPECT_EQ(DecodeMetarReport(nullptr, report), MetarResult::NoText);
    // `COR` is refused ahead of the station, though `BodyGroups` has it accepted after the time.
    EXPECT_EQ(DecodeMetarReport("METAR COR ABCD 121651Z", report), MetarResult::NoStation);
}

TEST(Metar, BodyGroups) {
    // Several rows are here for what must not be mistaken. `M1/4SM`, less than a quarter mile,
    // reads as 0, and the `M1/4` of a second visibility must not become a temperature. `0850` is
    // no visibility although `0800NE` is. `SCT000` is a partial obscuration when weather such as
    // `FG` stands before it, and otherwise an ordinary cloud layer. Weather run together is taken
    // apart, so `-TSRAGR` gives `-TSRA` and `GR`.
    const Case cases[] = {
        {"AUTO COR CAVOK", HOLDS(m.automatic && m.corrected && m.cavok && !m.nil)},
        {"VRB03KT", HOLDS(m.wind.variable && m.wind.speed == 3 && m.wind.direction == kMissing)},
        {"22015G25KT 180V240",
         HOLDS(m.wind.gust == 25 && m.windVariation.lower == 180 && m.windVariation.upper == 240)},
        {"1 1/2SM BR", HOLDS(m.visibility.statuteMiles == 1.5 && m.presentWeather == Strings{"BR"})},
        {"M1/4SM", HOLDS(m.visibility.statuteMiles == 0)},
        {"1/4 SM FG 09/09", HOLDS(m.visibility.statuteMiles == 0.25f && m.presentWeather == Strings{"FG"} &&
                                  m.temperature == 9 && m.dewPoint == 9)},
        {"2 1/2 SM 12/", HOLDS(m.visibility.statuteMiles == 2.5 && m.temperature == 12)},
        {"3 SM M1/4 SM", HOLDS(m.visibility.statuteMiles == 3 && m.temperature == kMissing)},
        {"12KM", HOLDS(m.visibility.kilometres == 12)},
        {"0800NE", HOLDS(m.visibility.metres == 800 && m.visibility.direction == "NE")},
        {"0850", HOLDS(m.visibility.metres == kMissingReal)},
        {"R28L/P6000FT", HOLDS(m.runwayRanges.at(0).runway == "28L" && m.runwayRanges[0].aboveMaximum &&
                               m.runwayRanges[0].range == 6000)},
        {"R01/0100FT R28/M0600V1000FT",
         HOLDS(m.runwayRanges.at(1).minimum == 600 && m.runwayRanges[1].maximum == 1000)},
        {"-TSRAGR FG", HOLDS(m.presentWeather == Strings{"-TSRA", "GR", "FG"})},
        {"FG SCT000 OVC999", HOLDS(m.partialObscurationAmounts[0] == "SCT000" && m.cloudLayers.at(0).metres == 30000)},
        {"SCT000 BKN010", HOLDS(m.partialObscurationAmounts[0].empty() && m.cloudLayers.size() == 2)},
        {"VV002", HOLDS(m.verticalVisibility == 60 && m.cloudLayers.at(0).cover == "VV")},
        {"05/M02", HOLDS(m.temperature == 5 && m.dewPoint == -2)},
        {"M05/", HOLDS(m.temperature == -5 && m.dewPoint == kMissing)},
        {"MM/12", HOLDS(m.temperature == kMissing && m.dewPoint == 12)},
        {"12/XX Q1013.2", HOLDS(m.temperature == 12 && m.dewPoint == kMissing && m.altimeterHectopascals == 1013)},
    };
    for (const auto& [text, holds] : cases) {
        const auto report = Decode(std::string("ABCD 121651Z ") + text);
        // The text is printed because a failed condition alone would not tell which row it belongs
        // to.
        EXPECT_TRUE(holds(report, report.remarks)) << text;
    }
}

// Units differ between fields that look alike: `CIG 005V010` keeps hundreds of feet as 5 and 10,
// `CIG 002 RY11` gives 20, and `CIGE012` gives 1200 feet. In `11021` the second 1 is the sign and
// 021 is tenths, so -2.1. Some rows demand that nothing is stored: two sea level pressures cancel
// each other, `CIG 002 RWY11` is not taken although `RY11` is, and numbers after `RADAT` or `DVR`
// must not pass for precipitation.
const Case kRemarks[] = {
    {"TORNADO B13 6 NE", HOLDS(r.tornado.begin.minute == 13 && r.tornado.distance == 6 && r.tornado.direction == "NE")},
    {"FUNNEL CLOUD B1420E25 VC STN MOV E",
     HOLDS(r.tornado.type == "FUNNEL CLOUD" && r.tornado.begin.hour == 14 && r.tornado.end.minute == 25 &&
           r.tornado.location == "VC STN" && r.tornado.movement == "E")},
    {"AO1", HOLDS(r.stationType == "AO1")},
    {"PK WND 28045/15",
     HOLDS(r.peakWind.direction == 280 && r.peakWind.speed == 45 && r.peakWind.time.hour == kMissing)},
    {"WSHFT 1715 FROPA",
     HOLDS(r.windShift.time.hour == 17 && r.windShift.time.minute == 15 && r.windShift.frontalPassage)},
    {"TWR VIS 1 1/2 SFC VIS 1/4", HOLDS(r.towerVisibility == 1.5 && r.surfaceVisibility == 0.25)},
    {"VIS 1/2V2", HOLDS(r.variableVisibility.lower == 0.5 && r.variableVisibility.upper == 2)},
    {"VIS 1 1/4V2 1/2", HOLDS(r.variableVisibility.lower == 1.25 && r.variableVisibility.upper == 2.5)},
    {"VIS 2 1/2 RWY11", HOLDS(r.secondSiteVisibility.value == 2.5 && r.secondSiteVisibility.location == "RWY11")},
    {"OCNL LTGICCG OVHD",
     HOLDS(r.lightning.occasional&& r.lightning.inCloud&& r.lightning.cloudToGround&& r.lightning.overhead &&
           !r.lightning.cloudToCloud)},
    {"LTG DSNT W", HOLDS(r.lightning.distant&& r.lightning.direction == "W")},
    {"TS SE MOV NE", HOLDS(r.thunderstorm.location == "SE" && r.thunderstorm.movement == "NE")},
    {"RAB05E30SNB20E55 TSB0159E30", HOLDS(r.recentWeather.at(1).code == "SN" && r.recentWeather[1].end.minute == 55 &&
                                          r.recentWeather.at(2).begin.hour == 1)},
    {"CIG 005V010", HOLDS(r.variableCeiling.lower == 5 && r.variableCeiling.upper == 10)},
    {"CIG 002 RY11", HOLDS(r.secondSiteCeiling.value == 20 && r.secondSiteCeiling.location == "RY11")},
    {"CIG 002 RWY11", HOLDS(r.secondSiteCeiling.value == kMissing)},
    {"PRESFR PRESRR NOSPECI LAST",
     HOLDS(r.pressureFallingRapidly&& r.pressureRisingRapidly&& r.noSpeci&& r.lastReport)},
    {"SLP982", HOLDS(Near(r.seaLevelPressure.value, 998.2))},
    {"SLP 550", HOLDS(Near(r.seaLevelPressure.value, 955))},
    {"SLPNO", HOLDS(r.seaLevelPressure.unavailable)},
    {"SLP163 SLP164", HOLDS(r.seaLevelPressure.value == kMissingReal)},
    {"FG SCT000", HOLDS(r.partialObscurationPhenomena[0] == "FG")},
    {"VIS NE 2 1/2", HOLDS(r.sectorVisibility.value == 2.5 && r.sectorVisibility.location == "NE")},
    {"GR 1 3/4", HOLDS(r.hail.present&& r.hail.inches == 1.75)},
    {"VIRGA SW", HOLDS(r.virga.present&& r.virga.location == "SW")},
    {"-XFGHZ3", HOLDS(r.surfaceObscuration.phenomena == Strings{"FG", "HZ"} && r.surfaceObscuration.amount == 3)},
    {"CIGE012", HOLDS(r.ceiling.estimatedFeet == 1200 && r.ceiling.feet == kMissing)},
    {"BKN014 V OVC",
     HOLDS(r.variableSky.lowerCover == "BKN" && r.variableSky.upperCover == "OVC" && r.variableSky.feet == 1400)},
    {"FU BKN020 AO2",
     HOLDS(r.obscurationAloft.phenomenon == "FU" && r.obscurationAloft.feet == 2000 && r.stationType == "AO2")},
    {"8/6//", HOLDS(r.synopticClouds.low == '6' && r.synopticClouds.high == '/')},
    {"SNINCR 2/10 4/021 933036",
     HOLDS(r.snowIncrease.totalDepth == 10 && r.snowDepth.inches == 21 && Near(r.waterEquivalentOfSnow, 3.6))},
    {"98096", HOLDS(r.sunshineMinutes.value == 96)},
    {"P0009 60217 70125", HOLDS(Near(r.hourlyPrecipitation, 0.09) && Near(r.sixHourPrecipitation.value, 2.17) &&
                                Near(r.dayPrecipitation.value, 1.25))},
    {"98/// 6//// 7////",
     HOLDS(r.sunshineMinutes.unavailable&& r.sixHourPrecipitation.unavailable&& r.dayPrecipitation.unavailable)},
    {"T00261015", HOLDS(Near(r.preciseTemperature.temperature, 2.6) && Near(r.preciseTemperature.dewPoint, -1.5) &&
                        m.temperature == 3)},
    {"11021 20012", HOLDS(Near(r.sixHourMaximum, -2.1) && Near(r.sixHourMinimum, 1.2))},
    {"401001015", HOLDS(Near(r.dayTemperature.upper, 10) && Near(r.dayTemperature.lower, -1.5))},
    {"52032", HOLDS(r.pressureTendency.character == 2 && Near(r.pressureTendency.hectopascals, 3.2))},
    {"PWINO FZRANO TSNO",
     HOLDS(r.presentWeatherSensorMissing&& r.freezingRainSensorMissing&& r.lightningSensorMissing)},
    {"RVRNO PNO $", HOLDS(r.runwayRangeMissing&& r.precipitationSensorMissing&& r.maintenanceNeeded)},
    {"VISNO RY06 CHINO RWY06", HOLDS(r.visibilitySensorMissing.location == "RY06" && !r.ceilingSensorMissing.present)},
    {"CHINO RY24", HOLDS(r.ceilingSensorMissing.present)},
    {"DVR/M0600VP1200FT", HOLDS(r.dispatchVisualRange.minimum == 600 && r.dispatchVisualRange.maximum == 1200)},
    {"RADAT 60217 DVR 70125",
     HOLDS(r.sixHourPrecipitation.value == kMissingReal && r.dayPrecipitation.value == kMissingReal)},
};

TEST(Metar, EveryKindOfRemarkWholeAndCutAtEveryByte) {
    // Rows lean on this body: `FG SCT000` is the obscuration that the remark of the same text
    // describes, and 03 is the temperature that the `T00261015` row expects beside its precise
    // 2.6.
    const std::string body = "ABCD 121651Z FG SCT000 03/01 RMK ";
    for (const auto& [text, holds] : kRemarks) {
        const std::string whole = body + text;
        const auto report = Decode(whole);
        EXPECT_TRUE(holds(report, report.remarks)) << text;
        // Starts at 4, the length of `ABCD`, the shortest text that still has its station. Each
        // cut is a string with its own terminator, so the text really ends there. Only the result
        // is checked, since a remark cut in half may mean anything.
        for (size_t size = 4; size < whole.size(); ++size)
            Decode(whole.substr(0, size));
    }
}

TEST(Metar, TheTemperatureOfRealReports) {
    // Groups with a slash that are no temperature stand near the real one: `1/4 SM`, `R24/0400N`,
    // `/////`. In the second row the body's M02 and the remark's -2.2 agree on -2.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"KSFO 121656Z 28012KT 1/4 SM FG OVC002 09/09 A2992", 9},
        {"KBOS 121654Z 36010KT 1 1/2SM BR OVC004 M02/M03 A3012 RMK AO2 T10221033", -2},
        {"KABC 121656Z AUTO 1/2 SM FG VV002 A2990 RMK AO2", std::nullopt},
        {"EGLL 121650Z 24015KT 9999 -RA BKN012 12/10 Q1008 NOSIG", 12},
        {"UUEE 121630Z 00000MPS 0300 R24/0400N FG VV001 M05/M05 Q1020", -5},
        {"LFPG 121700Z AUTO 22008KT 9999 NCD 15/// Q1015", 15},
        {"KDEN 121653Z 00000KT 10SM CLR 02/M08 A3015", 2},
        {"KXYZ 121655Z AUTO 00000KT 10SM CLR ///// A3000 RMK AO2 TSNO", std::nullopt},
    };
    for (const auto& [report, wanted] : cases) {
        // No row expects 99, so finding it afterwards shows that a failed search left the variable
        // untouched.
        int celsius = 99;
        EXPECT_EQ(MetarDecoder::GetTemperature(report, "", celsius), wanted.has_value()) << report;
        EXPECT_EQ(celsius, wanted.value_or(99)) << report;
    }
}

// The station in the middle reports `NIL`. A search that ran on past the end of its report would
// give it the -3 of the next station, and `DDDD` occurs nowhere. Both must fail, whether the
// reports are parted by a space, a line break or the word `METAR`.
TEST(Metar, AStationNeverGetsAnothersTemperature) {
    for (const std::string separator : {" ", "\n", " METAR "}) {
        const std::string reports =
            "AAAA 121651Z 10SM 22/10" + separator + "BBBB 121651Z NIL" + separator + "CCCC 121650Z M03/M08";
        // The first pair fixes the element type, and the bare braces after it convert to that. A
        // wanted 99 means that there is no temperature to find.
        for (const auto& [station, wanted] : {std::pair{"AAAA", 22}, {"BBBB", 99}, {"CCCC", -3}, {"DDDD", 99}}) {
            int celsius = 99;
            EXPECT_EQ(MetarDecoder::GetTemperature(reports, station, celsius), wanted != 99) << station;
            EXPECT_EQ(celsius, wanted) << station;
        }
    }
}

}  // namespace
}  // namespace ilumerio::metar
