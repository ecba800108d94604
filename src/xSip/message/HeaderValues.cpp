#include "xSip/message/HeaderValues.h"

#include <algorithm>

#include "xSip/message/Fields.h"

namespace ilumerio {
namespace {

constexpr size_t kNone = std::string_view::npos;

std::string_view TrimmedLws(std::string_view text) {
    return Trimmed(text, kLinearWhiteSpace);
}

/// Whether no white space stands on either side of any `mark`, as in most values.
bool IsTight(std::string_view text, std::string_view marks) {
    // Looked for from the white space, of which there is little: two comparisons a character, not a search of `marks`.
    const auto marked = [&](size_t at) { return at < text.size() && IsOneOf(text[at], marks); };
    for (size_t at = 0; at < text.size(); ++at) {
        if ((text[at] == ' ' || text[at] == '\t') && (marked(at + 1) || (at > 0 && marked(at - 1)))) return false;
    }
    return true;
}

/// Without the white space on either side of every `mark`.
std::string Tightened(std::string_view text, std::string_view marks) {
    if (IsTight(text, marks)) return std::string(text);

    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (!IsOneOf(c, marks)) {
            result += c;
            continue;
        }
        while (!result.empty() && IsOneOf(result.back(), kLinearWhiteSpace))
            result.pop_back();
        result += c;
        while (at + 1 < text.size() && IsOneOf(text[at + 1], kLinearWhiteSpace))
            ++at;
    }
    return result;
}

std::string Unquoted(std::string_view value) {
    if (!value.starts_with('"')) return std::string(value);
    std::string text;
    const size_t end = EndOfQuotedString(value, 0);
    const std::string_view inside = value.substr(1, (end == kNone ? value.size() : end - 1) - 1);
    for (size_t at = 0; at < inside.size(); ++at) {
        if (inside[at] == '\\' && at + 1 < inside.size()) ++at;
        text += inside[at];
    }
    return text;
}

}  // namespace

size_t EndOfQuotedString(std::string_view text, size_t open) {
    for (size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return kNone;
}

std::vector<std::string_view> SplitValues(std::string_view value) {
    std::vector<std::string_view> values;
    ForEachItem(value, ',', [&](std::string_view item) {
        if (!item.empty()) values.push_back(item);
    });
    return values;
}

NameAddress NameAddress::Of(std::string_view value) {
    value = TrimmedLws(value);
    // The display name is the sender's to choose: whatever it holds, in quotes, is neither address nor parameter.
    size_t at = 0;
    while (at < value.size() && value[at] != '<' && value[at] != ';') {
        if (value[at] == '"') {
            at = EndOfQuotedString(value, at);
            if (at == kNone)
                return {
                    .displayName = value, .uri = value.substr(value.size()), .parameters = value.substr(value.size())};
        } else {
            ++at;
        }
    }
    if (at < value.size() && value[at] == '<') {
        const size_t close = std::min(value.find('>', at), value.size());
        const size_t parameters = std::min(value.find(';', close), value.size());
        return {.displayName = TrimmedLws(value.substr(0, at)),
                .uri = TrimmedLws(value.substr(at + 1, close - at - 1)),
                .parameters = value.substr(parameters)};
    }
    // Without angle brackets every ";" begins a parameter of the header, not of the address.
    const size_t parameters = std::min(value.find(';'), value.size());
    return {.uri = TrimmedLws(value.substr(0, parameters)), .parameters = value.substr(parameters)};
}

std::string_view ParameterName(std::string_view parameter) {
    return TrimmedLws(parameter.substr(0, parameter.find('=')));
}

std::string ParameterValue(std::string_view parameter) {
    const size_t equals = parameter.find('=');
    return equals == kNone ? std::string() : Unquoted(TrimmedLws(parameter.substr(equals + 1)));
}

bool IsToken(std::string_view text) {
    constexpr std::string_view kMarks = "-.!%*_+`'~";
    return !text.empty() && std::ranges::all_of(text, [&](char c) {
        return IsLetter(c) || IsDigit(c) || kMarks.find(c) != std::string_view::npos;
    });
}

bool HasNamedParameters(std::string_view parameters) {
    ParameterNames names;
    ForEachItem(parameters, ';', [&](std::string_view parameter) { names.See(ParameterName(parameter)); });
    return names.AllNamed();
}

std::optional<std::string> ParameterOf(std::string_view parameters, std::string_view name) {
    std::optional<std::string> found;
    ForEachItem(parameters, ';', [&](std::string_view parameter) {
        if (!found && EqualsIgnoreCase(ParameterName(parameter), name)) found = ParameterValue(parameter);
    });
    return found;
}

std::string_view BeforeParameter(std::string_view value, std::string_view name) {
    const NameAddress address = NameAddress::Of(value);
    size_t offset = static_cast<size_t>(address.parameters.data() - value.data());
    bool found = false;
    ForEachItem(address.parameters, ';', [&](std::string_view parameter) {
        if (found) return;
        if (EqualsIgnoreCase(ParameterName(parameter), name)) {
            found = true;
            return;
        }
        offset = static_cast<size_t>(parameter.data() + parameter.size() - value.data());
    });
    return found ? TrimmedLws(value.substr(0, offset)) : TrimmedLws(value);
}

std::string MediaType(std::string_view value) {
    const size_t parameters = std::min(value.find(';'), value.size());
    return ToLower(Tightened(TrimmedLws(value.substr(0, parameters)), "/")) + std::string(value.substr(parameters));
}

std::string_view SentProtocolAndBy(std::string_view via, std::string& room) {
    constexpr std::string_view kMarks = "/:";
    std::string_view tight = TrimmedLws(via.substr(0, via.find(';')));
    if (!IsTight(tight, kMarks)) tight = room = Tightened(tight, kMarks);
    const size_t space = std::min(FirstOf(tight, kLinearWhiteSpace), tight.size());
    // As it usually stands: one space, and nothing to trim.
    if (space + 1 < tight.size() && tight[space] == ' ' && !IsOneOf(tight[space + 1], kLinearWhiteSpace)) return tight;
    const std::string_view sentBy = TrimmedLws(tight.substr(space));
    if (sentBy.empty()) return tight;
    std::string joined = std::string(tight.substr(0, space)).append(" ").append(sentBy);
    return room = std::move(joined);
}

std::optional<std::string_view> ViaParameter(std::string_view via, std::string_view name) {
    std::optional<std::string_view> found;
    ForEachField(via, ';', [&](std::string_view parameter) {
        if (found) return;
        const size_t equals = parameter.find('=');
        if (!EqualsIgnoreCase(TrimmedLws(parameter.substr(0, equals)), name)) return;
        found = equals == kNone ? "" : TrimmedLws(parameter.substr(equals + 1));
    });
    return found;
}

uint16_t AnswerPortOfVia(std::string_view via) {
    constexpr uint16_t kDefaultPort = 5060;
    if (const auto rport = ViaParameter(via, "rport"); rport && !rport->empty()) {
        return static_cast<uint16_t>(ToInt(*rport));
    }
    // "SIP/2.0/UDP host:port;parameters"
    const std::string_view protocolAndSentBy = via.substr(0, via.find(';'));
    const size_t space = protocolAndSentBy.find(' ');
    const std::string_view sentBy = space == kNone ? "" : protocolAndSentBy.substr(space + 1);
    const size_t colon = sentBy.rfind(':');
    const int port = colon == kNone ? 0 : ToInt(TrimmedLws(sentBy.substr(colon + 1)));
    return port > 0 && port <= UINT16_MAX ? static_cast<uint16_t>(port) : kDefaultPort;
}

}  // namespace ilumerio
