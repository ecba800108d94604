/*
 * Supplies the tests and readers for tokens that the report parsers are built on. The tests look
 * at text only, while the cursor's Accept functions and TakeMixedNumber consume tokens, and only
 * those that fit. Numbers, fractions and visual ranges are read in small steps that expect their
 * text to have been checked by the caller.
 */
#include "weather/Tokens.h"

#include <algorithm>

#include "xUtil/text/Text.h"

namespace ilumerio::metar {
namespace {

bool IsAlphanumeric(char c) {
    return IsLetter(c) || IsDigit(c);
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsOfClass(char c, char pictureClass) {
    const bool graphic = c > ' ' && c <= '~';
    switch (pictureClass) {
    case 'd':
        return IsDigit(c);
    case 'a':
        return IsLetter(c);
    case 'c':
        return IsAlphanumeric(c);
    case 'u':
        return IsUpper(c);
    case 'i':
        return IsLower(c);
    case 'p':
        return graphic || c == ' ';
    case 'g':
        return graphic;
    case 't':
        return graphic && !IsAlphanumeric(c);
    case 'n':
        // The cast keeps bytes above 0x7F, which are negative where char is signed, from counting
        // as control characters.
        return static_cast<unsigned char>(c) < ' ' || c == '\x7F';
    case 'w':
    case 'm':
        return IsSpace(c);
    case 's':
        return c == ' ';
    default:
        return false;
    }
}

int RangeValue(Token text) {
    return ToInt(Trimmed(text, "MP"));
}

}  // namespace

Token TokenCursor::Accept(Words words) {
    // Consumes nothing when no word fits, so attempts can be chained.
    return IsOneOf(Peek(), words) ? Take() : Token();
}

Token TokenCursor::AcceptDirection() {
    return IsDirection(Peek()) ? Take() : Token();
}

Token Mid(Token text, size_t start, size_t count) {
    // Clamping the start gives an empty result for a short text, where substr alone would throw.
    return text.substr(std::min(start, text.size()), count);
}

bool IsOneOf(Token text, Words words) {
    return std::ranges::find(words, text) != words.end();
}

bool IsDirection(Token text) {
    return IsOneOf(text, {"N", "NE", "NW", "S", "SE", "SW", "E", "W"});
}

bool IsCover(Token text) {
    return IsOneOf(text, {"FEW", "SCT", "BKN", "OVC"});
}

Token FirstPrefix(Token text, std::span<const std::string_view> words) {
    // The first match in list order wins, not the longest. The result is a view of the list's
    // entry, not of `text`.
    const auto found = std::ranges::find_if(words, [text](Token word) { return text.starts_with(word); });
    return found == words.end() ? Token() : *found;
}

bool AllDigits(Token text) {
    // True for an empty text; IsNumber is the test that also demands a digit.
    return std::ranges::all_of(text, IsDigit);
}

bool AllLetters(Token text) {
    return std::ranges::all_of(text, IsLetter);
}

bool AllAlphanumeric(Token text) {
    return std::ranges::all_of(text, IsAlphanumeric);
}

bool IsNumber(Token text) {
    return !text.empty() && AllDigits(text);
}

// Quoted characters in the picture stand for themselves, others for a class: "'CIG'ddd" fits
// "CIG020". Text left over after the picture is not an error, so callers that need an exact fit
// compare the length too.
bool MatchPicture(Token text, std::string_view picture) {
    bool quoted = false;
    for (const char wanted : picture) {
        if (wanted == '\'') {
            quoted = !quoted;
            continue;
        }
        if (text.empty() || !(quoted ? text[0] == wanted : IsOfClass(text[0], wanted))) return false;
        // One character is always used up; an unquoted 'm' also takes the rest of a run of blanks.
        do {
            text.remove_prefix(1);
        } while (!quoted && wanted == 'm' && !text.empty() && IsSpace(text[0]));
    }
    return true;
}

bool IsFraction(Token text) {
    const auto [numerator, denominator] = SplitAtFirst(text, "/");
    // Any two numbers around the slash will do, so the peak wind "28045/1955" passes too.
    return IsNumber(numerator) && IsNumber(denominator);
}

float ParseFraction(Token text) {
    const auto [numerator, denominator] = SplitAtFirst(text, "/");
    // At most two digits are read on each side, and a zero divisor gives a missing value instead
    // of a division by zero.
    const int divisor = ToInt(Mid(denominator, 0, 2));
    return divisor == 0 ? kMissingReal : static_cast<float>(ToInt(Mid(numerator, 0, 2))) / static_cast<float>(divisor);
}

std::optional<float> TakeMixedNumber(TokenCursor& tokens) {
    std::optional<float> value;
    if (IsNumber(tokens.Peek())) value = static_cast<float>(ToInt(tokens.Take()));
    // "1 1/2" adds up to 1.5, and "3/4" alone starts from 0. With neither part the result is empty
    // and nothing is consumed.
    if (IsFraction(tokens.Peek())) value = value.value_or(0) + ParseFraction(tokens.Take());
    return value;
}

void ReadVisualRange(Token value, VisualRange& range) {
    range.aboveMaximum = Contains(value, "P");
    range.belowMinimum = Contains(value, "M");
    range.variable = Contains(value, "V");
    if (range.variable) {
        // For "0600V1000" the whole text is passed, so the minimum depends on ToInt stopping at
        // the V.
        range.minimum = RangeValue(value);
        range.maximum = RangeValue(TextAfter(value, "V"));
    } else {
        range.range = RangeValue(value);
    }
}

}  // namespace ilumerio::metar
