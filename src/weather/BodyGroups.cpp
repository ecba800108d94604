#include "weather/BodyGroups.h"

#include <optional>

#include "weather/Phenomena.h"
#include "xUtil/text/Text.h"

namespace ilumerio::metar {
namespace {

constexpr size_t kMaxRunwayRanges = 12;
constexpr size_t kMaxWeatherCodes = 10;
constexpr size_t kMaxCloudLayers = 6;

int HeightInMetres(Token hundredsOfFeet) {
    return hundredsOfFeet == "999" ? 30000 : ToInt(hundredsOfFeet) * 30;
}

bool ReportType(TokenCursor& tokens, DecodedMetar& report) {
    if (!IsReportType(tokens.Peek())) return false;
    report.reportType = tokens.Take();
    return true;
}

bool Station(TokenCursor& tokens, DecodedMetar& report) {
    if (!IsStation(tokens.Peek())) return false;
    report.station = tokens.Take();
    return true;
}

bool Keyword(TokenCursor& tokens, std::string_view word, bool& flag) {
    if (!tokens.Accept(word)) return false;
    flag = true;
    return true;
}

bool Nil(TokenCursor& tokens, DecodedMetar& report) {
    return Keyword(tokens, "NIL", report.nil);
}

bool Corrected(TokenCursor& tokens, DecodedMetar& report) {
    return Keyword(tokens, "COR", report.corrected);
}

bool Automatic(TokenCursor& tokens, DecodedMetar& report) {
    return Keyword(tokens, "AUTO", report.automatic);
}

bool Cavok(TokenCursor& tokens, DecodedMetar& report) {
    return Keyword(tokens, "CAVOK", report.cavok);
}

bool DateAndTime(TokenCursor& tokens, DecodedMetar& report) {
    Token digits = tokens.Take();
    if (digits.ends_with('Z')) digits.remove_suffix(1);
    if (!AllDigits(digits) || (digits.size() != 4 && digits.size() != 6)) return false;
    if (digits.size() == 6) report.day = ToInt(digits.substr(0, 2));
    const int time = ToInt(digits.substr(digits.size() - 4));
    report.time = {time / 100, time % 100};
    return true;
}

bool WindGroup(TokenCursor& tokens, DecodedMetar& report) {
    const std::string group = TextBefore(tokens.Take(), "KT");
    const auto [steady, gust] = SplitAtFirst(group, "G");
    const Token direction = Mid(steady, 0, 3);
    const Token speed = Mid(steady, 3);
    const auto isSpeed = [](Token text) { return AllDigits(text) && (text.size() == 2 || text.size() == 3); };
    const bool variable = direction == "VRB";
    const bool gusting = Contains(group, "G");
    if (!(variable || AllDigits(direction)) || !isSpeed(speed) || (gusting && !isSpeed(gust))) return false;
    if (variable && gusting && gust.size() < speed.size()) return false;
    report.wind = {"KT", variable, variable ? kMissing : ToInt(direction), ToInt(speed),
                   gusting ? ToInt(gust) : kMissing};
    return true;
}

bool WindVariation(TokenCursor& tokens, DecodedMetar& report) {
    const auto [lower, upper] = SplitAtFirst(tokens.Take(), "V");
    if (!IsNumber(lower) || !IsNumber(Mid(upper, 0, 3))) return false;
    report.windVariation = {ToInt(lower), ToInt(upper)};
    return true;
}

bool IsReportableMetres(int metres) {
    const int step = metres <= 500 ? 50 : metres <= 3000 ? 100 : 500;
    return metres == 9999 || (metres >= 50 && metres % step == 0);
}

/// The text before the "SM" of statute miles, which some stations write as a token of its own ("1/4 SM"). Takes
/// that token too.
std::string TakeMiles(Token token, TokenCursor& tokens) {
    if (tokens.Peek() != "SM") return TextBefore(token, "SM");
    tokens.Take();
    return std::string(token);
}

/// "1/2SM", or "1/2" and "SM": the fraction that follows the whole number of a mixed number.
bool IsFractionOfMiles(TokenCursor& tokens) {
    return IsFraction(TextBefore(tokens.Peek(), "SM")) || (IsFraction(tokens.Peek()) && tokens.Peek(1) == "SM");
}

bool VisibilityGroup(TokenCursor& tokens, DecodedMetar& report) {
    Visibility& visibility = report.visibility;
    const Token token = tokens.Take();
    if (token.size() <= 3 && IsNumber(token) && IsFractionOfMiles(tokens)) {
        const float whole = static_cast<float>(ToInt(token));
        visibility.statuteMiles = whole + ParseFraction(TakeMiles(tokens.Take(), tokens));
        return true;
    }
    const bool metric = MatchPicture(token, "dddd") && !MatchPicture(token, "ddddd");
    const std::string miles = metric ? "" : TakeMiles(token, tokens);
    if (IsOneOf(miles, {"M1/4", "<1/4"})) {
        visibility.statuteMiles = 0;
    } else if (IsNumber(TextBefore(token, "KM"))) {
        visibility.kilometres = static_cast<float>(ToInt(token));
    } else if (IsFraction(miles)) {
        visibility.statuteMiles = ParseFraction(miles);
    } else if (IsNumber(miles)) {
        visibility.statuteMiles = static_cast<float>(ToInt(miles));
    } else if (metric && IsReportableMetres(ToInt(token))) {
        visibility.metres = static_cast<float>(ToInt(token));
        if (IsDirection(Mid(token, 4))) visibility.direction = Mid(token, 4);
    } else {
        return false;
    }
    return true;
}

bool IsRunwayRange(Token token) {
    return token.size() > 6 && MatchPicture(token, "'R'dd") && token.ends_with("FT") && Contains(token, "/") &&
           AllLetters(Mid(TextBefore(token, "/"), 3));
}

bool RunwayRanges(TokenCursor& tokens, DecodedMetar& report) {
    if (!IsRunwayRange(tokens.Peek())) return false;
    while (IsRunwayRange(tokens.Peek()) && report.runwayRanges.size() < kMaxRunwayRanges) {
        const auto [runway, value] = SplitAtFirst(tokens.Take(), "/");
        ReadVisualRange(value, report.runwayRanges.emplace_back(VisualRange{.runway = runway.substr(1, 5)}));
    }
    return true;
}

/// The codes read from a token stay in the record even when its rest is unknown.
bool ReadWeatherCodes(Token token, std::vector<std::string>& codes) {
    do {
        const size_t sign = token.starts_with('+') || token.starts_with('-') ? 1 : 0;
        const Token code = FirstPrefix(Mid(token, sign), PresentWeatherCodes());
        if (code.empty() || codes.size() == kMaxWeatherCodes) return false;
        codes.emplace_back(token.substr(0, sign + code.size()));
        token.remove_prefix(sign + code.size());
    } while (!token.empty());
    return true;
}

bool PresentWeather(TokenCursor& tokens, DecodedMetar& report) {
    bool recognised = false;
    for (; ReadWeatherCodes(tokens.Peek(), report.presentWeather); tokens.Take())
        recognised = true;
    return recognised;
}

bool PartialObscuration(TokenCursor& tokens, DecodedMetar& report) {
    const Words amounts = {"FEW///", "SCT///", "BKN///", "FEW000", "SCT000", "BKN000"};
    // Without weather that could obscure, these tokens are cloud layers.
    if (report.presentWeather.empty() || !IsOneOf(tokens.Peek(), amounts)) return false;
    for (std::string& amount : report.partialObscurationAmounts)
        amount = tokens.Accept(amounts);
    return true;
}

bool IsCloudLayer(Token token) {
    const bool cover = IsCover(Mid(token, 0, 3)) || MatchPicture(token, "d'CU'") || MatchPicture(token, "d'SC'");
    return cover && MatchPicture(Mid(token, 3), "ddd");
}

bool SkyCondition(TokenCursor& tokens, DecodedMetar& report) {
    auto& layers = report.cloudLayers;
    if (const Token clear = tokens.Accept({"CLR", "SKC"}); !clear.empty()) {
        layers = {{.cover = std::string(clear)}};
    } else if (tokens.Peek().size() == 5 && MatchPicture(tokens.Peek(), "'VV'ddd")) {
        report.verticalVisibility = HeightInMetres(tokens.Take().substr(2));
        layers = {{.cover = "VV"}};
    } else {
        while (IsCloudLayer(tokens.Peek()) && layers.size() < kMaxCloudLayers) {
            const std::string layer(tokens.Take());
            layers.push_back(
                {layer.substr(0, 3), layer.substr(3, 3), layer.substr(6, 3), HeightInMetres(layer.substr(3, 3))});
        }
    }
    return !layers.empty();
}

/// Two digits, with "M" in front for minus, as reports write degrees; `kMissing` for a value that the report marks
/// as missing ("//" or two letters) and for an empty one where `mayBeEmpty`; nothing for any other text.
std::optional<int> ReportedDegrees(Token text, bool mayBeEmpty) {
    if (text.size() == 2 && AllDigits(text)) return ToInt(text);
    if (text.size() == 3 && MatchPicture(text, "'M'dd")) return -ToInt(text.substr(1));
    if (text == "//" || (text.size() == 2 && AllLetters(text)) || (mayBeEmpty && text.empty())) return kMissing;
    return std::nullopt;
}

/// Only the forms of real reports: a loose fraction such as the "1/4" of "1/4 SM" is no temperature.
bool TemperatureAndDewPoint(TokenCursor& tokens, DecodedMetar& report) {
    const Token token = tokens.Take();
    if (!Contains(token, "/")) return false;
    const auto [left, right] = SplitAtFirst(token, "/");
    const auto temperature = ReportedDegrees(left, false);
    const auto dewPoint = ReportedDegrees(right, true);
    if (!temperature || !dewPoint || (*temperature == kMissing && *dewPoint == kMissing)) return false;
    report.temperature = *temperature;
    report.dewPoint = *dewPoint;
    return true;
}

bool Altimeter(TokenCursor& tokens, DecodedMetar& report) {
    const Token token = tokens.Take();
    if (token.size() < 5 || !AllDigits(token.substr(1, token.size() - 3))) return false;
    const Token number = token.substr(1);
    report.altimeterInInches = token[0] == 'A';
    report.altimeterInHectopascals = token[0] == 'Q';
    if (report.altimeterInInches) report.altimeterInches = ToInt(number) * 0.01;
    if (report.altimeterInHectopascals)
        report.altimeterHectopascals = ToInt(Contains(number, ".") ? number.substr(0, 4) : number);
    return report.altimeterInInches || report.altimeterInHectopascals;
}

using GroupParser = bool (*)(TokenCursor&, DecodedMetar&);

/// The groups after the station, in the order in which a report has them.
constexpr GroupParser kGroups[] = {
    Nil,          Corrected,      DateAndTime,        Nil,          Automatic,
    Corrected,    WindGroup,      WindVariation,      Cavok,        VisibilityGroup,
    RunwayRanges, PresentWeather, PartialObscuration, SkyCondition, TemperatureAndDewPoint,
    Altimeter,
};

/// Offers the token to `groups` in turn, and leaves in `groups` those after the one that took it.
bool OfferToken(TokenCursor& tokens, std::span<const GroupParser>& groups, DecodedMetar& report) {
    for (size_t i = 0; i < groups.size(); ++i) {
        if (TokenCursor trial = tokens; groups[i](trial, report)) {
            tokens = trial;
            groups = groups.subspan(i + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsReportType(Token token) {
    return IsOneOf(token, {"METAR", "SPECI"});
}

bool IsStation(Token token) {
    return token.size() == 4 && MatchPicture(token, "accc");
}

bool DecodeMetarBody(TokenCursor& tokens, DecodedMetar& report) {
    const auto inBody = [&tokens] { return !tokens.AtEnd() && tokens.Peek() != "RMK"; };
    ReportType(tokens, report);
    if (inBody() && !Station(tokens, report)) return false;
    for (std::span<const GroupParser> groups = kGroups; inBody();) {
        if (!OfferToken(tokens, groups, report)) tokens.Take();
    }
    return true;
}

}  // namespace ilumerio::metar
