#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "weather/DecodedMetar.h"

/// What the parsers of body groups and of remarks are built from.
namespace ilumerio::metar {

using Token = std::string_view;
using Words = std::initializer_list<std::string_view>;

/// A place in a report's tokens. Before the first token and past the last it reads empty ones.
/// A parser works on a copy, which is thrown away unless the parser recognises its group.
class TokenCursor {
public:
    explicit TokenCursor(std::span<const std::string> tokens) : m_Tokens(tokens) {}

    bool AtEnd() const { return m_Position >= m_Tokens.size(); }
    Token Peek(size_t ahead = 0) const { return At(m_Position + ahead); }
    Token Previous() const { return At(m_Position - 1); }
    Token Take() { return At(m_Position++); }

    /// Takes the token only when it is `word`.
    bool Accept(std::string_view word) { return !Accept({word}).empty(); }

    /// Takes and returns the token only when it is one of `words`.
    Token Accept(Words words);

    /// `Accept` for the eight compass points.
    Token AcceptDirection();

private:
    Token At(size_t index) const { return index < m_Tokens.size() ? Token(m_Tokens[index]) : Token(); }

    std::span<const std::string> m_Tokens;
    size_t m_Position = 0;
};

/// Like `substr`, but empty beyond the end.
Token Mid(Token text, size_t start, size_t count = Token::npos);

bool IsOneOf(Token text, Words words);
bool IsDirection(Token text);
bool IsCover(Token text);

/// The first of `words` that `text` begins with; empty when there is none.
Token FirstPrefix(Token text, std::span<const std::string_view> words);

// These three are true for an empty text.
bool AllDigits(Token text);
bool AllLetters(Token text);
bool AllAlphanumeric(Token text);

/// One or more digits, and nothing else.
bool IsNumber(Token text);

/// True when `text` begins as `picture` says: "d" a digit, "a" a letter, "c" either, "u" upper and "i" lower case,
/// "p" printable, "g" graphic, "t" punctuation, "n" control, "w" white space, "s" a blank, "m" a run of white space,
/// and what stands between single quotes itself.
bool MatchPicture(Token text, std::string_view picture);

/// Digits, "/" and digits.
bool IsFraction(Token text);

/// `kMissingReal` when the denominator is 0.
float ParseFraction(Token text);

/// A whole number, a fraction, or one of each in two tokens.
std::optional<float> TakeMixedNumber(TokenCursor& tokens);

/// What follows the "/" of a visual range: "P6000FT" or "0600V1000FT".
void ReadVisualRange(Token value, VisualRange& range);

}  // namespace ilumerio::metar
