/*
 * Parses the remarks about events, station type and missing sensors. Each public function starts
 * at the cursor's token, checks it and the tokens after it, and fills the one field it is given.
 * The helpers in the unnamed namespace mostly cut recognised pieces from the front of a token's
 * text, because one token can hold several codes and times. Nothing is kept between calls: the
 * frequency of lightning, which stands before its group, is read back from the cursor.
 */
#include "weather/Phenomena.h"
#include "weather/RemarkParsers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::metar::remark {
namespace {

constexpr size_t kMaxRecentWeather = 3;

/// A number below 100 is only the minute.
Time TimeOf(Token digits) {
    // "1420" divides into hour 14 and minute 20, while "13" gives a missing hour and minute 13.
    const int time = ToInt(digits);
    return {time < 100 ? kMissing : time / 100, time % 100};
}

/// Consumes `letter` and the digits after it, and returns the digits; empty when `text` does not begin so.
Token TakeTimeDigits(Token& text, char letter) {
    if (!text.starts_with(letter)) return {};
    // When the digits run to the end of `text`, the search gives npos and the huge count makes Mid
    // take all that is left. A letter without digits, as in "BKN", gives a count of 0, and `text`
    // stays whole.
    const Token digits = Mid(text, 1, text.find_first_not_of("0123456789", 1) - 1);
    if (!digits.empty()) text.remove_prefix(1 + digits.size());
    return digits;
}

/// "B13", "E1420" or "B13E20".
bool AcceptTornadoTimes(TokenCursor& tokens, TornadicActivity& tornado) {
    Token rest = tokens.Peek();
    const Token begin = TakeTimeDigits(rest, 'B');
    const Token end = TakeTimeDigits(rest, 'E');
    // A bare "E" is left in `rest`, so the token stays unread and AcceptTornadoPlace can take it
    // as a direction. An empty token passes the first test; the second then ends the loop in
    // Tornado.
    if (!rest.empty() || tokens.Take().empty()) return false;
    if (!begin.empty()) tornado.begin = TimeOf(begin);
    if (!end.empty()) tornado.end = TimeOf(end);
    return true;
}

bool AcceptTornadoPlace(TokenCursor& tokens, TornadicActivity& tornado) {
    if (IsNumber(tokens.Peek()) && IsDirection(tokens.Peek(1))) {
        // Of "6 NE" only the 6 is taken here; the next call takes the direction.
        tornado.distance = ToInt(tokens.Take());
    } else if (IsDirection(tokens.Peek())) {
        tornado.direction = tokens.Take();
    } else if (tokens.Accept("DSNT")) {
        tornado.location = "DSNT";
    } else if (!tokens.Accept({"VC", "VCY"}).empty()) {
        tornado.location = tokens.Accept("STN") ? "VC STN" : "VC";
    } else if (IsDirection(tokens.Peek(1)) && tokens.Accept("MOV")) {
        tornado.movement = tokens.Take();
    } else {
        return false;
    }
    return true;
}

/// Consumes `letter` with its minute, or its hour and minute.
bool TakeWeatherTime(Token& text, char letter, Time& time) {
    Token rest = text;
    const Token digits = TakeTimeDigits(rest, letter);
    // The number of digits decides here, not the value: "05" is a minute, but "0005" is hour 0 and
    // minute 5.
    if (digits.size() != 2 && digits.size() != 4) return false;
    time = {digits.size() == 4 ? ToInt(digits) / 100 : kMissing, ToInt(digits) % 100};
    // Shortened only on success, so the caller can try the other letter on the same text.
    text = rest;
    return true;
}

// Cuts one code and its times from the front of `text`: "RAB05E30SNB20" gives RA from minute 5 to
// minute 30 and leaves "SNB20". The end may also come first, as in "RAE10B25". A code without a
// time after it does not count, and the search goes on with the codes that follow in the table.
std::optional<RecentWeather> TakeRecentWeather(Token& text) {
    for (const Token code : RemarkPhenomena()) {
        if (!text.starts_with(code)) continue;
        RecentWeather entry{std::string(code)};
        Token rest = text.substr(code.size());
        if (TakeWeatherTime(rest, 'B', entry.begin)) {
            TakeWeatherTime(rest, 'E', entry.end);
        } else if (TakeWeatherTime(rest, 'E', entry.end)) {
            TakeWeatherTime(rest, 'B', entry.begin);
        } else {
            continue;
        }
        text = rest;
        return entry;
    }
    return std::nullopt;
}

bool SensorMissing(TokenCursor& tokens, std::string_view keyword, Presence& sensor) {
    if (!tokens.Accept(keyword) || !tokens.Peek().starts_with("RY") || !AllDigits(Mid(tokens.Peek(), 2))) return false;
    sensor = {true, std::string(Mid(tokens.Take(), 0, 5))};
    return true;
}

}  // namespace

bool Tornado(TokenCursor& tokens, TornadicActivity& tornado) {
    tornado.type = tokens.Accept({"TORNADO", "TORNADOS", "TORNADOES", "WATERSPOUT", "WATERSPOUTS"});
    if (tornado.type.empty()) {
        if (!tokens.Accept("FUNNEL") || tokens.Accept({"CLOUD", "CLOUDS"}).empty()) return false;
        tornado.type = "FUNNEL CLOUD";
    }
    // Times and places may come in any order. Each successful round consumes a token, so the loop
    // ends.
    while (AcceptTornadoTimes(tokens, tornado) || AcceptTornadoPlace(tokens, tornado)) {
    }
    return true;
}

bool StationType(TokenCursor& tokens, std::string& type) {
    // Whole tokens are compared, so spellings with a zero and with the letter O are listed
    // separately.
    type = tokens.Accept({"A01", "A01A", "A02", "A02A", "AOA", "A0A", "AO1", "AO1A", "AO2", "AO2A"});
    return !type.empty();
}

bool PeakWindGroup(TokenCursor& tokens, PeakWind& wind) {
    if (!tokens.Accept("PKWND") && !(tokens.Accept("PK") && tokens.Accept("WND"))) return false;
    const Token value = tokens.Take();
    const auto [peak, time] = SplitAtFirst(value, "/");
    // The shortest form is "28045/15" with 8 characters, the longest "280105/1955" with 11. The
    // peak needs four digits before it can be split into direction and speed below.
    if (value.size() < 8 || value.size() > 11 || peak.size() < 4 || !IsFraction(value)) return false;
    wind = {ToInt(peak.substr(0, 3)), ToInt(peak.substr(3)), TimeOf(time)};
    return true;
}

bool WindShiftGroup(TokenCursor& tokens, WindShift& shift) {
    if (!tokens.Accept("WSHFT") || !IsNumber(tokens.Peek()) || tokens.Peek().size() > 4) return false;
    // Braces evaluate from left to right, so the time is taken before "FROPA" is looked for.
    shift = {TimeOf(tokens.Take()), tokens.Accept("FROPA")};
    return true;
}

bool LightningGroup(TokenCursor& tokens, Lightning& lightning) {
    if (tokens.Accept("VCTS")) {
        lightning.thunderstormInVicinity = true;
        return true;
    }
    // In "FRQ LTGICCG" the frequency comes first, and it must be read before Take() moves the
    // cursor.
    const Token frequency = tokens.Previous();
    const Token token = tokens.Take();
    if (!token.starts_with("LTG")) return false;
    lightning.occasional = frequency == "OCNL";
    lightning.frequent = frequency == "FRQ";
    lightning.continuous = frequency == "CONS";
    // "LTGICCG" is read as "IC" and "CG". A pair that is not known, or a single last letter, sets
    // nothing.
    for (size_t i = 3; i < token.size(); i += 2) {
        const Token kind = token.substr(i, 2);
        lightning.cloudToGround |= kind == "CG";
        lightning.inCloud |= kind == "IC";
        lightning.cloudToCloud |= kind == "CC";
        lightning.cloudToAir |= kind == "CA";
    }
    const Token distance = tokens.Accept({"DSNT", "AP", "VCY", "VC", "OVHD"});
    lightning.distant = distance == "DSNT";
    lightning.atAerodrome = distance == "AP";
    lightning.inVicinity = distance.starts_with("VC");
    lightning.overhead = distance == "OVHD";
    lightning.direction = tokens.AcceptDirection();
    return true;
}

bool ThunderstormLocation(TokenCursor& tokens, Thunderstorm& storm) {
    if (!tokens.Accept("TS") || !IsDirection(tokens.Peek())) return false;
    storm.location = tokens.Take();
    // "MOV" is consumed only when a direction follows it.
    if (IsDirection(tokens.Peek(1)) && tokens.Accept("MOV")) storm.movement = tokens.Take();
    return true;
}

bool RecentWeatherGroup(TokenCursor& tokens, std::vector<RecentWeather>& entries) {
    Token rest = tokens.Take();
    bool recognised = false;
    while (auto entry = TakeRecentWeather(rest)) {
        recognised = true;
        entry->code = Mid(entry->code, 0, 4);
        // The limit covers all groups of the report, since `entries` still holds the earlier ones.
        // Further entries are read and dropped, and the token still counts as recognised.
        if (entries.size() < kMaxRecentWeather) entries.push_back(std::move(*entry));
    }
    return recognised;
}

bool HailGroup(TokenCursor& tokens, Hail& hail) {
    const Token kind = tokens.Accept({"GS", "GR"});
    hail.present = !kind.empty();
    // "GR M1/4", less than a quarter inch, is stored as half of that; "GR 1 3/4" gives 1.75. Only
    // GR is given a size.
    if (kind == "GR") hail.inches = tokens.Accept("M1/4") ? 0.125f : TakeMixedNumber(tokens).value_or(kMissingReal);
    return hail.present;
}

bool Virga(TokenCursor& tokens, Presence& virga) {
    virga = {tokens.Accept("VIRGA"), std::string(tokens.AcceptDirection())};
    return virga.present;
}

bool VisibilitySensorMissing(TokenCursor& tokens, Presence& sensor) {
    return SensorMissing(tokens, "VISNO", sensor);
}

bool CeilingSensorMissing(TokenCursor& tokens, Presence& sensor) {
    return SensorMissing(tokens, "CHINO", sensor);
}

}  // namespace ilumerio::metar::remark
