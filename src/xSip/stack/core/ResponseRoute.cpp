#include "xSip/stack/core/ResponseRoute.h"

#include <algorithm>
#include <optional>

#include "xSip/message/Fields.h"
#include "xSip/message/HeaderLines.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

constexpr uint16_t kDefaultPort = 5060;

/// Where the first Via value lies in the text, and that value; an empty value when there is none.
struct TopVia {
    size_t offset = std::string_view::npos;
    std::string_view value;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// Reads the header lines in place, as `HeaderLines` numbers them, up to the first Via: a call's every message passes
/// here once or twice, and splitting and copying all of its lines for the one value cost more than the rest of its
/// routing. The value is that of the Via's own line, without what continues it on the next.
TopVia FindTopVia(std::string_view text) {
    size_t next = text.find('\n');  // The start line is no header.
    while (next != std::string_view::npos && ++next < text.size()) {
        const size_t end = std::min(text.find('\n', next), text.size());
        const std::string_view line = text.substr(next, end - next);
        if (line.find_first_not_of('\r') == std::string_view::npos) return {};  // The headers end at a blank line.
        const size_t colon = IsBlank(line[0]) ? std::string_view::npos : line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = line.substr(0, colon);
            while (!name.empty() && IsBlank(name.back()))
                name.remove_suffix(1);
            if (HeaderIdOf(name) == HeaderId::Via) {
                size_t start = colon + 1;
                while (start < line.size() && IsBlank(line[start]))
                    ++start;
                size_t stop = start;
                while (stop < line.size() && line[stop] != ',' && line[stop] != '\r')
                    ++stop;
                return {next + start, line.substr(start, stop - start)};
            }
        }
        next = end;
    }
    return {};
}

/// The value of a Via parameter: empty when it has none, and no value at all when it is absent.
std::optional<std::string_view> Parameter(std::string_view via, std::string_view name) {
    std::optional<std::string_view> found;
    ForEachField(via, ';', [&](std::string_view parameter) {
        parameter = Trimmed(parameter);
        const std::string_view key = Trimmed(parameter.substr(0, parameter.find('=')));
        if (found || !EqualsIgnoreCase(key, name)) return;
        found = parameter.find('=') == std::string_view::npos ? "" : Trimmed(parameter.substr(parameter.find('=') + 1));
    });
    return found;
}

}  // namespace

std::string WithReturnAddress(std::string text, Endpoint source) {
    if (text.starts_with("SIP/2.0 ")) return text;
    const TopVia via = FindTopVia(text);
    const std::optional<std::string_view> rport = via.value.empty() ? std::nullopt : Parameter(via.value, "rport");
    if (!rport || !rport->empty()) return text;

    std::string stamped;
    ForEachField(via.value, ';', [&](std::string_view parameter) {
        const bool asks = EqualsIgnoreCase(Trimmed(parameter), "rport");
        stamped.append(stamped.empty() ? "" : ";").append(asks ? FormatString("rport=%d", source.port) : parameter);
    });
    if (!Parameter(via.value, "received")) stamped += ";received=" + source.AddressText();
    return text.replace(via.offset, via.value.size(), stamped);
}

uint16_t AnswerPort(std::string_view answer) {
    if (!answer.starts_with("SIP/2.0 ")) return 0;
    const std::string_view via = FindTopVia(answer).value;
    if (const auto rport = Parameter(via, "rport"); rport && !rport->empty()) {
        return static_cast<uint16_t>(ToInt(*rport));
    }
    // "SIP/2.0/UDP host:port;parameters"
    const std::string sentBy = TextAfter(via.substr(0, via.find(';')), " ");
    const size_t colon = sentBy.rfind(':');
    const int port = colon == std::string::npos ? 0 : ToInt(Trimmed(std::string_view(sentBy).substr(colon + 1)));
    return port > 0 && port <= UINT16_MAX ? static_cast<uint16_t>(port) : kDefaultPort;
}

}  // namespace ilumerio::sip_stack
