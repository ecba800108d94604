/*
 * Parses the remarks about visibility, ceiling, sky cover and obscurations. Most functions check a
 * leading word such as "VIS" or "CIG", take the tokens behind it and judge them together, often
 * after the cursor has moved or the field has been written. That relies on the walker, which
 * discards both when the result is false. Distances may span two tokens, as in "1 1/2", and go
 * through TakeMixedNumber; heights in layers and ceiling groups go through Feet.
 */
#include "weather/Phenomena.h"
#include "weather/RemarkParsers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::metar::remark {
namespace {

constexpr size_t kMaxLocationLength = 9;
constexpr size_t kMaxSurfaceObscurations = 6;
constexpr float kLargestSectorFraction = 0.875f;

// "TWR VIS 1 1/2" gives 1.5. Without a number `miles` is set to missing and the remark is refused.
bool VisibilityFrom(TokenCursor& tokens, std::string_view place, Reading<float>& miles) {
    if (!tokens.Accept(place) || !tokens.Accept("VIS")) return false;
    const auto value = TakeMixedNumber(tokens);
    miles = {value.value_or(kMissingReal)};
    return value.has_value();
}

/// Consumes the obscuring phenomena that `text` begins with.
std::vector<std::string> TakePhenomena(Token& text) {
    std::vector<std::string> phenomena;
    // "FGRA3" yields FG and RA and leaves "3". The loop ends as soon as no code begins the text,
    // which includes an empty text.
    for (Token code; !(code = FirstPrefix(text, ObscuringPhenomena())).empty(); text.remove_prefix(code.size())) {
        phenomena.emplace_back(code);
    }
    return phenomena;
}

/// "BKN020".
bool IsLayer(Token token) {
    return token.size() == 6 && IsCover(token.substr(0, 3)) && AllDigits(token.substr(3));
}

// "020" stands for 2000 feet.
int Feet(Token hundreds) {
    return ToInt(hundreds) * 100;
}

}  // namespace

bool TowerVisibility(TokenCursor& tokens, Reading<float>& miles) {
    return VisibilityFrom(tokens, "TWR", miles);
}

bool SurfaceVisibility(TokenCursor& tokens, Reading<float>& miles) {
    return VisibilityFrom(tokens, "SFC", miles);
}

/// From "VIS 1V2" to "VIS 1 1/2V2 1/2".
bool VariableVisibility(TokenCursor& tokens, Span<float>& miles) {
    if (!tokens.Accept("VIS")) return false;
    std::vector<std::string> parts;
    if (IsNumber(tokens.Peek())) parts.emplace_back(tokens.Take());
    // The V sits inside a token, so the range is taken apart and laid out again as separate parts.
    // "VIS 1 1/2V2 1/2" becomes "1", "1/2", "V", "2", "1/2", from which TakeMixedNumber reads 1.5
    // and 2.5.
    const auto [lowerEnd, upperStart] = SplitAtFirst(tokens.Take(), "V");
    parts.insert(parts.end(), {lowerEnd, "V", upperStart});
    // Only a whole number can be continued by a fraction; after "1/2V3/4" the next token is left
    // alone.
    if (IsNumber(upperStart) && IsFraction(tokens.Peek())) parts.emplace_back(tokens.Take());

    TokenCursor range(parts);
    const auto lower = TakeMixedNumber(range);
    if (!lower || !range.Accept("V")) return false;
    const auto upper = TakeMixedNumber(range);
    miles = {*lower, upper.value_or(kMissingReal)};
    return upper.has_value();
}

bool SecondSiteVisibility(TokenCursor& tokens, Located<float>& miles) {
    if (!tokens.Accept("VIS")) return false;
    const auto value = TakeMixedNumber(tokens);
    const Token location = tokens.Take();
    // The value is tested only here, after the location has been taken, so a missing number also
    // ends in a refusal.
    if (!value || !location.starts_with("RWY") || !AllAlphanumeric(location)) return false;
    miles = {*value, std::string(location.substr(0, kMaxLocationLength))};
    return true;
}

bool SectorVisibility(TokenCursor& tokens, Located<float>& miles) {
    // The two-letter directions come first, or "NE" would be read as "N".
    constexpr std::string_view kDirections[] = {"NE", "NW", "SE", "SW", "N", "S", "E", "W"};
    if (!tokens.Accept("VIS")) return false;
    const Token direction = FirstPrefix(tokens.Take(), kDirections);
    // Less than a quarter mile is recorded as 0.
    const auto value = tokens.Accept("M1/4") ? 0.0f : TakeMixedNumber(tokens);
    if (direction.empty() || !value) return false;
    miles = {*value, std::string(direction)};
    // Previous() is the last token of the value. In "VIS NE 2 1/2" it is "1/2", which is within
    // the limit of 7/8, while "9/8" is refused. A whole number or "M1/4" is no fraction and
    // passes.
    return !IsFraction(tokens.Previous()) || ParseFraction(tokens.Previous()) <= kLargestSectorFraction;
}

bool DispatchVisualRange(TokenCursor& tokens, VisualRange& range) {
    const Token token = tokens.Take();
    if (!token.starts_with("DVR/") || !token.ends_with("FT")) return false;
    // The text handed on still ends in "FT", so reading the number depends on stopping at the
    // first letter.
    ReadVisualRange(token.substr(4), range);
    return true;
}

bool VariableCeiling(TokenCursor& tokens, Span<int>& ceiling) {
    if (!tokens.Accept("CIG")) return false;
    const auto [lower, upper] = SplitAtFirst(tokens.Take(), "V");
    ceiling = {ToInt(lower), ToInt(upper)};
    // Checked after the field is written, so `ceiling` means something only when the result is
    // true.
    return IsNumber(lower) && IsNumber(upper);
}

bool SecondSiteCeiling(TokenCursor& tokens, Located<int>& ceiling) {
    if (!tokens.Accept("CIG")) return false;
    const Token height = tokens.Take();
    const Token location = tokens.Take();
    if (height.size() != 3 || !AllDigits(height) || !location.starts_with("RY")) return false;
    ceiling = {ToInt(height) * 10, std::string(location.substr(0, kMaxLocationLength))};
    return true;
}

bool CeilingGroup(TokenCursor& tokens, Ceiling& ceiling) {
    const Token token = tokens.Take();
    if (token == "CIGNO") {
        ceiling.sensorMissing = true;
    } else if (token.size() == 6 && MatchPicture(token, "'CIG'ddd")) {
        // The length has to be tested as well, because MatchPicture ignores whatever follows the
        // part it has matched. "CIG020" gives 2000 feet.
        ceiling.feet = Feet(token.substr(3));
    } else if (token.size() == 7 && MatchPicture(token, "'CIGE'ddd")) {
        ceiling.estimatedFeet = Feet(token.substr(4));
    } else {
        return false;
    }
    return true;
}

bool SurfaceObscurationGroup(TokenCursor& tokens, SurfaceObscuration& obscuration) {
    if (!tokens.Peek().starts_with("-X")) return false;
    Token rest = tokens.Take().substr(2);
    // TakePhenomena shortens `rest` before ToInt reads it, since braces evaluate from left to
    // right. "-XFG3" gives FG and 3.
    obscuration = {TakePhenomena(rest), ToInt(rest)};
    const size_t count = obscuration.phenomena.size();
    // Exactly one digit must be left, so an unknown code or a longer number refuses the group.
    return count > 0 && count <= kMaxSurfaceObscurations && rest.size() == 1 && AllDigits(rest);
}

bool VariableSkyGroup(TokenCursor& tokens, VariableSky& sky) {
    const Token lower = tokens.Take();
    if (!IsCover(Mid(lower, 0, 3)) || !tokens.Accept("V") || !IsCover(Mid(tokens.Peek(), 0, 3))) return false;
    sky.lowerCover = lower.substr(0, 3);
    sky.upperCover = tokens.Take().substr(0, 3);
    // "BKN014 V OVC" gives 1400 feet; in "BKN V OVC" there is no height, and `feet` is not
    // touched.
    if (IsLayer(lower)) sky.feet = Feet(lower.substr(3));
    return true;
}

bool ObscurationAloftGroup(TokenCursor& tokens, ObscurationAloft& obscuration) {
    const Token phenomenon = tokens.Take();
    const Token layer = tokens.Take();
    Token rest = phenomenon;
    // "FG BKN020" is accepted, but "FG SCT000" is left for the partial obscurations. TakePhenomena
    // must run before `rest` is tested, as it removes the codes; anything still there is unknown.
    if (!IsLayer(layer) || layer.ends_with("000") || TakePhenomena(rest).empty() || !rest.empty()) return false;
    obscuration = {std::string(phenomenon.substr(0, 11)), std::string(layer.substr(0, 3)), Feet(layer.substr(3))};
    return true;
}

}  // namespace ilumerio::metar::remark
