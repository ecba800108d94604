#pragma once

#include <array>
#include <string>
#include <vector>

/// A decoded aviation weather report. What the report does not say is an empty text, false, `kMissing` or
/// `kMissingReal`.
namespace ilumerio::metar {

inline constexpr int kMissing = 2147483647;
inline constexpr float kMissingReal = 2147483648.0f;

struct Time {
    int hour = kMissing;
    int minute = kMissing;
};

struct Wind {
    std::string units;
    bool variable = false;
    int direction = kMissing;
    int speed = kMissing;
    int gust = kMissing;
};

template <typename Value>
struct Span {
    Value lower = static_cast<Value>(kMissing);
    Value upper = static_cast<Value>(kMissing);
};

/// One of the three distances is set.
struct Visibility {
    float statuteMiles = kMissingReal;
    float metres = kMissingReal;
    float kilometres = kMissingReal;
    std::string direction;
};

/// In feet.
struct VisualRange {
    std::string runway;
    bool variable = false;
    bool belowMinimum = false;
    bool aboveMaximum = false;
    int range = kMissing;
    int minimum = kMissing;
    int maximum = kMissing;
};

struct CloudLayer {
    std::string cover;
    std::string heightText;
    std::string other;  ///< Such as "CB".
    int metres = kMissing;
};

/// A number that may be missing. It converts to `Value`.
template <typename Value>
struct Reading {
    Value value = static_cast<Value>(kMissing);

    operator Value() const { return value; }
};

/// A distance in statute miles or a height, and where it was seen.
template <typename Value>
struct Located {
    Value value = static_cast<Value>(kMissing);
    std::string location;
};

/// A value, or the station's word that it could not be measured.
template <typename Value>
struct Measurement {
    Value value = static_cast<Value>(kMissing);
    bool unavailable = false;
};

struct TornadicActivity {
    std::string type;
    Time begin;
    Time end;
    int distance = kMissing;
    std::string location;
    std::string direction;
    std::string movement;
};

struct PeakWind {
    int direction = kMissing;
    int speed = kMissing;
    Time time;
};

struct WindShift {
    Time time;
    bool frontalPassage = false;
};

struct Lightning {
    bool thunderstormInVicinity = false;
    bool occasional = false, frequent = false, continuous = false;
    bool cloudToGround = false, inCloud = false, cloudToCloud = false, cloudToAir = false;
    bool distant = false, atAerodrome = false, inVicinity = false, overhead = false;
    std::string direction;
};

struct Thunderstorm {
    std::string location;
    std::string movement;
};

struct RecentWeather {
    std::string code;
    Time begin;
    Time end;
};

struct Hail {
    bool present = false;
    float inches = kMissingReal;
};

/// A phenomenon or a missing sensor, and where.
struct Presence {
    bool present = false;
    std::string location;
};

struct SurfaceObscuration {
    std::vector<std::string> phenomena;
    int amount = kMissing;
};

struct Ceiling {
    bool sensorMissing = false;
    int feet = kMissing;
    int estimatedFeet = kMissing;
};

struct VariableSky {
    std::string lowerCover;
    std::string upperCover;
    int feet = kMissing;
};

struct ObscurationAloft {
    std::string phenomenon;
    std::string cover;
    int feet = kMissing;
};

struct SynopticClouds {
    std::string group;
    char low = '\0', middle = '\0', high = '\0';
};

struct SnowIncrease {
    int increase = kMissing;
    int totalDepth = kMissing;
};

struct SnowDepth {
    std::string group;
    int inches = kMissing;
};

struct PreciseTemperature {
    float temperature = kMissingReal;
    float dewPoint = kMissingReal;
};

struct PressureTendency {
    int character = kMissing;
    float hectopascals = kMissingReal;
};

/// One member for each kind of remark. Temperatures are degrees Celsius, amounts inches, visibilities statute miles.
struct Remarks {
    TornadicActivity tornado;
    std::string stationType;
    PeakWind peakWind;
    WindShift windShift;
    Reading<float> towerVisibility;
    Reading<float> surfaceVisibility;
    Span<float> variableVisibility;
    Located<float> secondSiteVisibility;
    Lightning lightning;
    Thunderstorm thunderstorm;
    std::vector<RecentWeather> recentWeather;
    Span<int> variableCeiling;  ///< Hundreds of feet.
    Located<int> secondSiteCeiling;
    bool pressureFallingRapidly = false;
    bool pressureRisingRapidly = false;
    Measurement<float> seaLevelPressure;  ///< Hectopascals.
    std::array<std::string, 2> partialObscurationPhenomena;
    Located<float> sectorVisibility;
    Hail hail;
    Presence virga;
    SurfaceObscuration surfaceObscuration;
    Ceiling ceiling;
    VariableSky variableSky;
    ObscurationAloft obscurationAloft;
    bool noSpeci = false;
    bool lastReport = false;
    SynopticClouds synopticClouds;
    SnowIncrease snowIncrease;
    SnowDepth snowDepth;
    Reading<float> waterEquivalentOfSnow;
    Measurement<int> sunshineMinutes;
    Reading<float> hourlyPrecipitation;
    Measurement<float> sixHourPrecipitation;
    Measurement<float> dayPrecipitation;
    PreciseTemperature preciseTemperature;
    Reading<float> sixHourMaximum;
    Reading<float> sixHourMinimum;
    Span<float> dayTemperature;
    PressureTendency pressureTendency;
    bool presentWeatherSensorMissing = false;
    bool freezingRainSensorMissing = false;
    bool lightningSensorMissing = false;
    bool maintenanceNeeded = false;
    bool runwayRangeMissing = false;
    bool precipitationSensorMissing = false;
    Presence visibilitySensorMissing;
    Presence ceilingSensorMissing;
    VisualRange dispatchVisualRange;
};

struct DecodedMetar {
    std::string reportType;
    std::string station;
    bool nil = false;
    bool corrected = false;
    bool automatic = false;
    int day = kMissing;
    Time time;
    Wind wind;
    Span<int> windVariation;
    bool cavok = false;
    Visibility visibility;
    std::vector<VisualRange> runwayRanges;
    std::vector<std::string> presentWeather;
    std::array<std::string, 2> partialObscurationAmounts;
    std::vector<CloudLayer> cloudLayers;
    int verticalVisibility = kMissing;  ///< Metres.
    int temperature = kMissing;         ///< Whole degrees Celsius.
    int dewPoint = kMissing;
    bool altimeterInInches = false;
    bool altimeterInHectopascals = false;
    double altimeterInches = kMissing;
    int altimeterHectopascals = kMissing;
    Remarks remarks;
};

}  // namespace ilumerio::metar
