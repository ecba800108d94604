#include "weather/RemarkParsers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::metar::remark {
namespace {

/// `MatchPicture` for a token of exactly `size` characters.
bool Fits(Token token, size_t size, std::string_view picture) {
    return token.size() == size && MatchPicture(token, picture);
}

float Tenths(Token digits) {
    return static_cast<float>(ToInt(digits)) / 10;
}

float Hundredths(Token digits) {
    return static_cast<float>(ToInt(digits)) / 100;
}

/// A sign digit and three digits of tenths, or slashes for a missing value. Empty for anything else.
std::optional<float> SignedTenths(Token text) {
    if (text.size() != 4 || !Contains("01/", text.substr(0, 1))) return std::nullopt;
    if (text.ends_with("///")) return kMissingReal;
    if (!AllDigits(text.substr(1))) return std::nullopt;
    return text[0] == '1' ? -Tenths(text.substr(1)) : Tenths(text.substr(1));
}

bool Precipitation(Token token, char kind, Measurement<float>& inches) {
    if (!token.starts_with(kind)) return false;
    const Token amount = Mid(token, 1, 4);
    inches.unavailable = amount == "////";
    if (!MatchPicture(amount, "dddd")) return inches.unavailable;
    inches.value = Hundredths(amount);
    return true;
}

bool TemperatureExtreme(Token token, char kind, Reading<float>& degrees) {
    const auto value = SignedTenths(Mid(token, 1));
    degrees = {value.value_or(kMissingReal)};
    return token.starts_with(kind) && value;
}

}  // namespace

bool SeaLevelPressure(TokenCursor& tokens, Measurement<float>& pressure) {
    constexpr float kLowestNineHundred = 55.0f;
    const Token token = tokens.Take();
    pressure.unavailable = token == "SLPNO";
    const Token digits = token == "SLP" ? tokens.Take() : Mid(token, 3);
    if (!token.starts_with("SLP") || !Fits(digits, 3, "ddd")) return pressure.unavailable;
    pressure.value = Tenths(digits) + (Tenths(digits) < kLowestNineHundred ? 1000.0f : 900.0f);
    return true;
}

bool SynopticCloudTypes(TokenCursor& tokens, SynopticClouds& clouds) {
    const Token token = tokens.Take();
    if (!Fits(token, 5, "'8/'") || token.find_first_not_of("0123456789/") != Token::npos) return false;
    clouds = {std::string(token), token[2], token[3], token[4]};
    return true;
}

bool SnowIncreaseGroup(TokenCursor& tokens, SnowIncrease& snow) {
    if (!tokens.Accept("SNINCR") || !IsFraction(tokens.Peek())) return false;
    const auto [increase, total] = SplitAtFirst(tokens.Take(), "/");
    snow = {ToInt(increase), ToInt(total)};
    return true;
}

bool SnowDepthGroup(TokenCursor& tokens, SnowDepth& snow) {
    const Token token = tokens.Take();
    snow = {std::string(token), ToInt(Mid(token, 2))};
    return Fits(token, 5, "'4/'ddd");
}

bool WaterEquivalentOfSnow(TokenCursor& tokens, Reading<float>& inches) {
    const Token token = tokens.Take();
    inches = {Tenths(Mid(token, 3))};
    return Fits(token, 6, "'933'ddd");
}

bool Sunshine(TokenCursor& tokens, Measurement<int>& minutes) {
    const Token token = tokens.Take();
    minutes.unavailable = token == "98///";
    if (!Fits(token, 5, "'98'ddd")) return minutes.unavailable;
    minutes.value = ToInt(token.substr(2));
    return true;
}

bool HourlyPrecipitation(TokenCursor& tokens, Reading<float>& inches) {
    const Token token = tokens.Take();
    if (MatchPicture(token, "'P'ddd")) {
        inches = {Hundredths(token.substr(1))};
    } else if (token == "P" && IsNumber(tokens.Peek())) {
        inches = {Hundredths(tokens.Take())};
    } else {
        return false;
    }
    return true;
}

bool SixHourPrecipitation(TokenCursor& tokens, Measurement<float>& inches) {
    return Precipitation(tokens.Take(), '6', inches);
}

bool DayPrecipitation(TokenCursor& tokens, Measurement<float>& inches) {
    return Precipitation(tokens.Take(), '7', inches);
}

bool TemperatureInTenths(TokenCursor& tokens, PreciseTemperature& degrees) {
    const Token token = tokens.Take();
    if (!token.starts_with('T') || !AllDigits(token.substr(1))) return false;
    const auto temperature = SignedTenths(Mid(token, 1, 4));
    const auto dewPoint = SignedTenths(Mid(token, 5));
    degrees = {temperature.value_or(kMissingReal), dewPoint.value_or(kMissingReal)};
    return temperature && (dewPoint || token.size() == 5);
}

bool SixHourMaximum(TokenCursor& tokens, Reading<float>& degrees) {
    return TemperatureExtreme(tokens.Take(), '1', degrees);
}

bool SixHourMinimum(TokenCursor& tokens, Reading<float>& degrees) {
    return TemperatureExtreme(tokens.Take(), '2', degrees);
}

bool DayTemperature(TokenCursor& tokens, Span<float>& degrees) {
    const Token token = tokens.Take();
    const auto maximum = SignedTenths(Mid(token, 1, 4));
    const auto minimum = SignedTenths(Mid(token, 5));
    if (!token.starts_with('4') || !maximum || !minimum) return false;
    degrees = {*minimum, *maximum};
    return true;
}

bool PressureTendencyGroup(TokenCursor& tokens, PressureTendency& tendency) {
    const Token token = tokens.Take();
    const bool measured = MatchPicture(Mid(token, 2), "ddd");
    if (!Fits(token, 5, "'5'") || !(measured || token.ends_with("///"))) return false;
    if (IsDigit(token[1])) tendency.character = token[1] - '0';
    if (measured) tendency.hectopascals = Tenths(token.substr(2));
    return true;
}

}  // namespace ilumerio::metar::remark
