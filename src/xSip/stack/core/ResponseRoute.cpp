#include "xSip/stack/core/ResponseRoute.h"

#include <algorithm>
#include <optional>

#include "xSip/message/Fields.h"
#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

/// Where the first Via value lies in the text, and that value; an empty value when there is none.
struct TopVia {
    size_t offset = std::string_view::npos;
    std::string_view value;
};

bool IsBlank(char c) {
    return IsOneOf(c, kLinearWhiteSpace);
}

std::string_view WithoutTrailingCrs(std::string_view line) {
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

/// The header's name, as `HeaderLines` reads it; npos when the line has no name.
size_t NameEnd(std::string_view line) {
    return line.empty() || IsBlank(line[0]) ? std::string_view::npos : line.find(':');
}

bool NamesVia(std::string_view name) {
    return HeaderIdOf(Trimmed(name, kLinearWhiteSpace)) == HeaderId::Via;
}

/// The top Via among the split header lines, found again in the text itself.
TopVia TopViaOfSplitLines(std::string_view text) {
    const HeaderLines headers(text);
    const HeaderLine via = headers.First(sip_header::kVia);
    if (!via) return {};
    // Find the same line in the text itself, which may have CRs that the header lines lack: at the start of a line, so
    // that a header before it that quotes it is passed over.
    size_t line = text.find(via.text);
    while (line != std::string_view::npos && line > 0 && text[line - 1] != '\n')
        line = text.find(via.text, line + 1);
    if (line == std::string_view::npos) return {};
    const size_t start = line + static_cast<size_t>(via.value.data() - via.text.data());
    const std::string_view rest = text.substr(start);
    return {start, rest.substr(0, rest.find_first_of(",\r\n"))};
}

/// Whether the lines that continue a header, at the start of `rest`, add anything to it.
bool IsFolded(std::string_view rest) {
    while (!rest.empty() && IsBlank(rest[0])) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) return true;
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    }
    return false;
}

/// Reads the header lines in place, as `HeaderLines` numbers them, up to the first Via: a call's every message passes
/// here once or twice, and splitting and copying all of its lines for the one value cost more than the rest of its
/// routing. A line with a CR inside, and a first value that goes on after the line's end, are left to the split lines.
TopVia FindTopVia(std::string_view text) {
    size_t next = text.find('\n');  // The start line is no header.
    while (next != std::string_view::npos && ++next < text.size()) {
        const size_t end = std::min(text.find('\n', next), text.size());
        const std::string_view line = WithoutTrailingCrs(text.substr(next, end - next));
        if (line.empty()) return {};  // The headers end at the first blank line.
        if (line.find('\r') != std::string_view::npos) return TopViaOfSplitLines(text);
        if (const size_t colon = NameEnd(line); colon != std::string_view::npos && NamesVia(line.substr(0, colon))) {
            size_t start = colon + 1;
            while (start < line.size() && IsBlank(line[start]))
                ++start;
            const std::string_view value = line.substr(start);
            // The first of several values ends at its comma, whatever the lines after it continue.
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos && IsFolded(text.substr(std::min(end + 1, text.size()))))
                return TopViaOfSplitLines(text);
            return {next + start, value.substr(0, comma)};
        }
        next = end;
    }
    return {};
}

}  // namespace

std::string WithReturnAddress(std::string text, Endpoint source) {
    if (text.starts_with("SIP/2.0 ")) return text;
    const TopVia via = FindTopVia(text);
    const std::optional<std::string_view> rport = via.value.empty() ? std::nullopt : ViaParameter(via.value, "rport");
    if (!rport || !rport->empty()) return text;

    std::string stamped;
    ForEachField(via.value, ';', [&](std::string_view parameter) {
        const bool asks = EqualsIgnoreCase(Trimmed(parameter), "rport");
        stamped.append(stamped.empty() ? "" : ";").append(asks ? FormatString("rport=%d", source.port) : parameter);
    });
    if (!ViaParameter(via.value, "received")) stamped += ";received=" + source.AddressText();
    return text.replace(via.offset, via.value.size(), stamped);
}

uint16_t AnswerPort(std::string_view answer) {
    return answer.starts_with("SIP/2.0 ") ? AnswerPortOfVia(FindTopVia(answer).value) : 0;
}

}  // namespace ilumerio::sip_stack
