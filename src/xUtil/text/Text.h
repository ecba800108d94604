#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Operations on byte strings. Letters and digits are the ASCII ones, whatever the locale.
namespace ilumerio {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool IsLetter(char c) {
    return IsUpper(c) || IsLower(c);
}

inline constexpr std::string_view kWhiteSpace = " \t\r\n";

// Changes in place.

void EraseFront(std::string& text, size_t count);

/// Also replaces the occurrences that a replacement creates: "aa" by "a" in "aaaa" gives "a".
/// When `to` contains `from` that would never end, and each original occurrence is replaced once.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
void ReplaceFirst(std::string& text, std::string_view from, std::string_view to);

/// Removes the first `start`, the next `end` and what lies between; without an `end`, all the rest.
void RemoveBetween(std::string& text, std::string_view start, std::string_view end);

void ToUpperInPlace(std::string& text);
void ToLowerInPlace(std::string& text);
void Trim(std::string& text, std::string_view characters = kWhiteSpace);
void TrimLeft(std::string& text, std::string_view characters = kWhiteSpace);
void TrimRight(std::string& text, std::string_view characters = kWhiteSpace);

/// Keeps the bytes 0x20 to 0x7E.
void KeepPrintable(std::string& text);

// Changed copies.

[[nodiscard]] std::string ToUpper(std::string_view text);
[[nodiscard]] std::string ToLower(std::string_view text);

/// Whether `c` is among `characters`: for a handful of them, cheaper than a search.
constexpr bool IsOneOf(char c, std::string_view characters) {
    for (const char candidate : characters) {
        if (candidate == c) return true;
    }
    return false;
}

/// A view into `text`. Inline, as parsers trim every piece they take apart.
[[nodiscard]] constexpr std::string_view Trimmed(std::string_view text, std::string_view characters = kWhiteSpace) {
    while (!text.empty() && IsOneOf(text.back(), characters))
        text.remove_suffix(1);
    while (!text.empty() && IsOneOf(text.front(), characters))
        text.remove_prefix(1);
    return text;
}

/// Keeps "+", "*", "#" and digits.
[[nodiscard]] std::string KeepDialChars(std::string_view text);

/// Keeps "+" and digits.
[[nodiscard]] std::string KeepPhoneChars(std::string_view text);

/// Keeps well-formed UTF-8, less the control characters that are not in `allowedControls`.
[[nodiscard]] std::string KeepValidUtf8(std::string_view text, std::string_view allowedControls = {});

// Tests.

/// Inline, as header names and parameters are matched against one name after another and most differ in length.
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Only a letter's two cases differ in this one bit alone.
        const auto lower = static_cast<char>(a[i] | 0x20);
        if (lower != static_cast<char>(b[i] | 0x20) || !IsLower(lower)) return false;
    }
    return true;
}
bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase = false);
bool EndsWith(std::string_view text, std::string_view suffix);
bool Contains(std::string_view text, std::string_view part);
bool HasNoLetters(std::string_view text);
bool PrefixHasNoLetters(std::string_view text, size_t count);

/// Only digits and dots; true for an empty text.
bool IsDottedDecimal(std::string_view text);

// Extraction.

/// Empty when the separator does not occur.
std::string TextBefore(std::string_view text, std::string_view separator);

/// Empty when the separator does not occur.
std::string TextAfter(std::string_view text, std::string_view separator);

/// The whole text when the separator does not occur.
std::string TextAfterLast(std::string_view text, char separator);

/// Empty without `start`; all the rest without `end`.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);
/// The same, as a view into `text`.
std::string_view ViewBetween(std::string_view text, std::string_view start, std::string_view end);

/// The texts before and after the separator; the whole text and nothing when it does not occur.
std::pair<std::string, std::string> SplitAtFirst(std::string_view text, std::string_view separator);

/// Every field, the empty ones included: "a,,b," has four, and "" has one.
std::vector<std::string> Split(std::string_view text, char separator);

/// The runs between delimiters. A text that ends in a delimiter yields one final empty element.
std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters);

std::string Join(const std::vector<std::string>& parts, std::string_view separator);

/// The decimal number at the start of the text, as `atoi` reads it, but saturating. 0 when there is none.
int32_t ToInt(std::string_view text);
int64_t ToInt64(std::string_view text);

// Paths, which may come from a peer: both "/" and "\" separate.

/// What follows the last separator.
std::string FileNameOf(std::string_view path);

/// The last component, ignoring trailing separators.
std::string BaseNameOf(std::string_view path);

}  // namespace ilumerio
