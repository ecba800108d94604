/*
 * Edits, tests, cuts up and converts byte strings, keeping no state between calls. The copying
 * case changes run the in-place ones on a copy, and the one-sided trims combine into the full one.
 * Much of the cutting leans on npos: substr and erase take it as "to the end", and npos + 1 wraps
 * to 0, so a failed search often needs no branch of its own. The 32-bit number is the 64-bit one
 * clamped.
 */
#include "xUtil/text/Text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ilumerio {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr std::string_view kPathSeparators = "/\\";

char Upper(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string KeepOnly(std::string_view text, std::string_view characters) {
    std::string kept(text);
    std::erase_if(kept, [&](char c) { return characters.find(c) == kNone; });
    return kept;
}

/// The code point at the start of `text` and its length; a length of 0 when the bytes are not well-formed UTF-8.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text) {
    // Indexed by sequence length: the smallest code point that needs that many bytes. It rejects
    // overlong forms: C0 80 decodes to 0, which is below 0x80.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Needs a non-empty text, which the loop in KeepValidUtf8 guarantees.
    const auto lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80) return {lead, 1};
    // A lead byte from 0x80 to 0xBF is a continuation byte out of place, so it gets length 0, as
    // do those from 0xF8 up.
    const size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size()) return {};
    // Leaves the payload bits of the lead byte: for E2 82 AC the mask is 0x0F, giving 2, and the
    // two steps below make it 0x82 and then 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (const char next : text.substr(1, length - 1)) {
        if ((next & 0xC0) != 0x80) return {};
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < kSmallest[length] || code > 0x10FFFF || surrogate || code == 0xFFFE || code == 0xFFFF) return {};
    return {code, length};
}

}  // namespace

// A count beyond the end empties the text.
void EraseFront(std::string& text, size_t count) {
    text.erase(0, count);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty `from` would be found again and again without `next` moving on, so it changes
    // nothing.
    size_t found = from.empty() || from == to ? kNone : text.find(from);
    if (found == kNone) return;

    // `done` holds no occurrence, and `input` is unread from `next` on. After a replacement, the bytes that could
    // begin a new occurrence go back in front of `next`, into space that has been read already.
    const bool rescan = !Contains(to, from);
    // The search runs on a copy and `text` stays untouched until the end, so `from` and `to` may
    // be views into it.
    std::string input = text;
    std::string done;
    done.reserve(input.size());
    size_t next = 0;
    for (; found != kNone; found = input.find(from, next)) {
        done.append(input, next, found - next).append(to);
        next = found + from.size();
        if (!rescan) continue;
        // A new occurrence must include a byte of `to`, so it starts at most from.size() - 1 bytes
        // before it. With "aa" to "a" in "aaaa", one byte goes back after each replacement.
        const size_t again = std::min(done.size(), to.size() + from.size() - 1);
        // Too little has been read to hold the returned bytes, so room is made in front. The
        // blanks lie before `next` and are never searched.
        if (again > next) {
            input.insert(0, again, ' ');
            next += again;
        }
        next -= again;
        done.copy(input.data() + next, again, done.size() - again);
        done.resize(done.size() - again);
    }
    text = std::move(done.append(input, next));
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (const size_t found = text.find(from); found != kNone) text.replace(found, from.size(), to);
}

// `end` is looked for behind `start`, so the two cannot overlap: "<" and ">" turn "a<b>c" into
// "ac".
void RemoveBetween(std::string& text, std::string_view start, std::string_view end) {
    const size_t first = text.find(start);
    if (first == kNone) return;
    const size_t last = text.find(end, first + start.size());
    text.erase(first, last == kNone ? kNone : last + end.size() - first);
}

void ToUpperInPlace(std::string& text) {
    std::ranges::transform(text, text.begin(), Upper);
}

void ToLowerInPlace(std::string& text) {
    std::ranges::transform(text, text.begin(), Lower);
}

// The right end goes first, so that the cut on the left has fewer bytes to move.
void Trim(std::string& text, std::string_view characters) {
    TrimRight(text, characters);
    TrimLeft(text, characters);
}

void TrimLeft(std::string& text, std::string_view characters) {
    // If nothing else is in the text, the search gives npos and the whole text is erased.
    text.erase(0, text.find_first_not_of(characters));
}

void TrimRight(std::string& text, std::string_view characters) {
    // When no character is to stay, npos + 1 is 0 and the whole text goes.
    text.erase(text.find_last_not_of(characters) + 1);
}

// Tabs, line ends and each byte of a multi-byte UTF-8 character are dropped too.
void KeepPrintable(std::string& text) {
    std::erase_if(text, [](unsigned char c) { return c < 0x20 || c > 0x7E; });
}

std::string ToUpper(std::string_view text) {
    std::string copy(text);
    ToUpperInPlace(copy);
    return copy;
}

std::string ToLower(std::string_view text) {
    std::string copy(text);
    ToLowerInPlace(copy);
    return copy;
}

std::string KeepDialChars(std::string_view text) {
    return KeepOnly(text, "+*#0123456789");
}

std::string KeepPhoneChars(std::string_view text) {
    return KeepOnly(text, "+0123456789");
}

std::string KeepValidUtf8(std::string_view text, std::string_view allowedControls) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const auto [code, length] = DecodeUtf8(text);
        // Malformed input decodes as code 0 with length 0. It counts as a control here, and the
        // length test below keeps it from matching `allowedControls`. The two-byte controls 0x80
        // to 0x9F cannot be allowed either.
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (!control || (length == 1 && allowedControls.find(text[0]) != kNone)) kept += text.substr(0, length);
        // After a malformed sequence just one byte is skipped, so a good character behind a stray
        // lead byte survives.
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return kept;
}

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
    // substr stops at the end of the text, so a text shorter than the prefix fails on size.
    return ignoreCase ? EqualsIgnoreCase(text.substr(0, prefix.size()), prefix) : text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != kNone;
}

bool HasNoLetters(std::string_view text) {
    return std::ranges::none_of(text, IsLetter);
}

// A count beyond the end tests the whole text.
bool PrefixHasNoLetters(std::string_view text, size_t count) {
    return HasNoLetters(text.substr(0, count));
}

bool IsDottedDecimal(std::string_view text) {
    return text.find_first_not_of("0123456789.") == kNone;
}

std::string TextBefore(std::string_view text, std::string_view separator) {
    const size_t found = text.find(separator);
    return std::string(found == kNone ? "" : text.substr(0, found));
}

std::string TextAfter(std::string_view text, std::string_view separator) {
    const size_t found = text.find(separator);
    return std::string(found == kNone ? "" : text.substr(found + separator.size()));
}

std::string TextAfterLast(std::string_view text, char separator) {
    return std::string(text.substr(text.rfind(separator) + 1));
}

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
    return std::string(ViewBetween(text, start, end));
}

std::string_view ViewBetween(std::string_view text, std::string_view start, std::string_view end) {
    const size_t found = text.find(start);
    if (found == kNone) return {};
    text.remove_prefix(found + start.size());
    return text.substr(0, text.find(end));
}

// "a:" and "a" split at ":" give the same pair, so the result does not tell whether the separator
// was there.
std::pair<std::string, std::string> SplitAtFirst(std::string_view text, std::string_view separator) {
    return {std::string(text.substr(0, text.find(separator))), TextAfter(text, separator)};
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    for (size_t found; (found = text.find(separator)) != kNone; text.remove_prefix(found + 1)) {
        fields.emplace_back(text.substr(0, found));
    }
    // What follows the last separator is a field even when empty, so there is one field more than
    // separators.
    fields.emplace_back(text);
    return fields;
}

std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> tokens;
    while (!text.empty()) {
        // The minimum turns npos into the remaining length, as remove_prefix must not go past the
        // end. For "a,b," the last pass leaves an empty text, which becomes the final empty token.
        text.remove_prefix(std::min(text.find_first_not_of(delimiters), text.size()));
        tokens.emplace_back(text.substr(0, text.find_first_of(delimiters)));
        text.remove_prefix(tokens.back().size());
    }
    return tokens;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const std::string& part : parts) {
        // The first part is told by its address, not by `joined` being empty, so that leading
        // empty parts still get their separators.
        if (&part != parts.data()) joined += separator;
        joined += part;
    }
    return joined;
}

int32_t ToInt(std::string_view text) {
    using Limits = std::numeric_limits<int32_t>;
    // "3000000000" gives 2147483647 instead of wrapping to a negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(ToInt64(text), Limits::min(), Limits::max()));
}

int64_t ToInt64(std::string_view text) {
    using Limits = std::numeric_limits<int64_t>;
    // Most numbers read are a few digits with nothing before them, which cannot overflow: read here, they spare the
    // trimming below, which costs far more than the digits.
    constexpr size_t kSafeDigits = std::numeric_limits<int64_t>::digits10;
    if (!text.empty() && IsDigit(text[0])) {
        int64_t value = 0;
        size_t i = 0;
        for (; i < text.size() && i < kSafeDigits && IsDigit(text[i]); ++i)
            value = value * 10 + (text[i] - '0');
        // A further digit after the eighteenth could overflow, so such a number is read again
        // below with overflow detection.
        if (i == text.size() || !IsDigit(text[i])) return value;
    }
    text = Trimmed(text, " \t\r\n\v\f");
    // from_chars takes "-" but not "+". The plus of "+-5" stays, so that the text reads as 0
    // rather than -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    int64_t value = 0;
    // Without a number at the start, from_chars leaves `value` at 0; text after the digits is
    // ignored.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
        return text.starts_with('-') ? Limits::min() : Limits::max();
    }
    return value;
}

std::string FileNameOf(std::string_view path) {
    // A path that ends in a separator gives an empty name.
    return std::string(path.substr(path.find_last_of(kPathSeparators) + 1));
}

std::string BaseNameOf(std::string_view path) {
    // Trimming first makes "a/b/" give "b"; a path of separators alone gives an empty name.
    return FileNameOf(Trimmed(path, kPathSeparators));
}

}  // namespace ilumerio
