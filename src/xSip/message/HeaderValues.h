#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xUtil/text/Text.h"

/// The grammar of header values that all SIP headers share: lists, name-addresses, parameters, quoted strings and the
/// white space that may stand around ":", ";", "=", "/" and ",". Free functions on views, for any thread.
namespace ilumerio {

inline constexpr std::string_view kLinearWhiteSpace = " \t";

/// Where the first of a handful of `characters` stands in `text`, or `npos`. `find_first_of` searches the set for
/// each character of the text, a call for each.
constexpr size_t FirstOf(std::string_view text, std::string_view characters) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (IsOneOf(text[at], characters)) return at;
    }
    return std::string_view::npos;
}

/// Where the last of them stands, likewise.
constexpr size_t LastOf(std::string_view text, std::string_view characters) {
    for (size_t at = text.size(); at-- > 0;) {
        if (IsOneOf(text[at], characters)) return at;
    }
    return std::string_view::npos;
}

/// The pieces of `text` between the `separator`s that stand outside quoted strings and angle brackets, each trimmed
/// of white space. Calls `visit` with each, the empty ones included.
template <typename Visit>
void ForEachItem(std::string_view text, char separator, Visit visit);

/// The comma-separated values of one header, as `ForEachItem` finds them, without the empty ones.
std::vector<std::string_view> SplitValues(std::string_view value);

/// One value of From, To, Contact, Route and the like: `"Name" <uri>;parameters` or `uri;parameters`.
struct NameAddress {
    std::string_view displayName;  ///< As written, with any quotes.
    std::string_view uri;          ///< Without the angle brackets.
    std::string_view parameters;   ///< From the ";" that follows the address on; empty when none does.

    static NameAddress Of(std::string_view value);
};

/// The value of the parameter `name` (of any case) in `;a=1 ; b = "x;y" ;c`, unquoted: "1", "x;y" and "" for these.
/// Empty when it is absent.
std::optional<std::string> ParameterOf(std::string_view parameters, std::string_view name);

/// "a" of `a = 1` and of `a`.
std::string_view ParameterName(std::string_view parameter);

/// "1" of `a = 1`, "x;y" of `b = "x;y"`, and "" of `c`.
std::string ParameterValue(std::string_view parameter);

/// RFC 3261's token.
bool IsToken(std::string_view text);

/// Every parameter after the address has a name: `;;` and a `;` at the end have none.
bool HasNamedParameters(std::string_view parameters);

/// The same, seen one parameter at a time, for a pass over them that reads them for more.
class ParameterNames {
public:
    /// Of each piece that `ForEachItem` gives, in order: the first is what stands before the first ";".
    void See(std::string_view name) {
        m_AllNamed &= m_First || IsToken(name);
        m_First = false;
    }
    bool AllNamed() const { return m_AllNamed; }

private:
    bool m_First = true;
    bool m_AllNamed = true;
};

/// `value` up to the ";" of its header parameter `name`, trimmed; all of it when it has none.
std::string_view BeforeParameter(std::string_view value, std::string_view name);

/// Where the quoted string that begins at `open` ends, behind its closing quote; `npos` when it does not end.
size_t EndOfQuotedString(std::string_view text, size_t open);

/// "type/subtype" in lower case, without the white space around "/", followed by the parameters as written.
std::string MediaType(std::string_view value);

/// "SIP/2.0/UDP host:port" of a Via value, without the white space that may stand around "/" and ":". A view of `via`
/// where it stands so already, as it usually does, else of `room`, which holds it until `room` changes.
std::string_view SentProtocolAndBy(std::string_view via, std::string& room);

/// The value of a Via parameter as written, without the blanks around it: empty when it has none, and no value at all
/// when it is absent. The first of its name counts.
std::optional<std::string_view> ViaParameter(std::string_view via, std::string_view name);

/// The port of RFC 3261 18.2.2 and RFC 3581 for an answer to a request whose top Via value is `via`: its "rport"
/// value, else its sent-by port, else 5060.
uint16_t AnswerPortOfVia(std::string_view via);

namespace header_values {

/// Where `ForEachItem` has more to do than step on: quotes, angle brackets and the separators of lists and
/// parameters, so that most characters take one look-up.
inline constexpr auto kItemMarks = [] {
    std::array<bool, 256> marks{};
    for (const char c : std::string_view("\"<>,;"))
        marks[static_cast<unsigned char>(c)] = true;
    return marks;
}();

}  // namespace header_values

// Inline, since it takes any callable.
template <typename Visit>
void ForEachItem(std::string_view text, char separator, Visit visit) {
    size_t start = 0;
    bool inAngles = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (!header_values::kItemMarks[static_cast<unsigned char>(c)] && c != separator) continue;
        if (c == '"') {
            at = EndOfQuotedString(text, at);
            if (at == std::string_view::npos) break;
            --at;
        } else if (c == '<') {
            inAngles = true;
        } else if (c == '>') {
            inAngles = false;
        } else if (c == separator && !inAngles) {
            visit(Trimmed(text.substr(start, at - start), kLinearWhiteSpace));
            start = at + 1;
        }
    }
    visit(Trimmed(text.substr(start), kLinearWhiteSpace));
}

}  // namespace ilumerio
