#include "xSip/stack/documents/ServerNotices.h"

#include <tuple>

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"

namespace ilumerio::sip_stack {
namespace {

/// "new/old", or "new" alone.
std::pair<int32_t, int32_t> ReadCounts(std::string_view text) {
    const auto [fresh, old] = SplitAtFirst(text, "/");
    return {ToInt(fresh), ToInt(old)};
}

std::optional<char> OnlyCharacter(std::string_view text) {
    text = Trimmed(text);
    return text.size() == 1 ? std::optional(text[0]) : std::nullopt;
}

}  // namespace

MessageSummary ReadMessageSummary(std::string_view body) {
    MessageSummary summary;
    for (const std::string& line : Split(body, '\n')) {
        const std::string value(Trimmed(TextAfter(line, ":")));
        if (StartsWith(line, "MESSAGES-WAITING", true)) {
            summary.waiting = EqualsIgnoreCase(value, "YES");
        } else if (StartsWith(line, "MESSAGE-ACCOUNT", true)) {
            summary.account = value;
        } else if (StartsWith(line, "FAX-MESSAGE", true)) {
            std::tie(summary.faxNew, summary.faxOld) = ReadCounts(value);
        } else if (StartsWith(line, "VOICE-MESSAGE", true)) {
            const auto [all, urgent] = SplitAtFirst(value, "(");
            std::tie(summary.voiceNew, summary.voiceOld) = ReadCounts(all);
            std::tie(summary.urgentVoiceNew, summary.urgentVoiceOld) = ReadCounts(urgent);
        }
    }
    return summary;
}

std::optional<DtmfDigit> ReadDtmf(std::string_view contentType, std::string_view body) {
    std::optional<char> digit;
    int durationMs = -1;
    if (contentType == "application/dtmf") {
        digit = OnlyCharacter(body);
    } else if (contentType == "application/dtmf-relay") {
        for (const std::string& line : Split(body, '\n')) {
            if (line.starts_with("Duration=")) durationMs = ToInt(TextAfter(line, "="));
            if (!line.starts_with("Signal=")) continue;
            digit = OnlyCharacter(TextAfter(line, "="));
            if (!digit) break;
        }
    }
    if (!digit) return std::nullopt;
    return DtmfDigit{*digit, durationMs};
}

std::vector<std::string> ReadRoamingContacts(std::string_view body) {
    std::vector<std::string> contacts;
    if (const auto document = XmlDocument::Parse(body)) {
        for (const XmlElement& contact : document->Root().Children("contact")) {
            if (auto user = SplitAtFirst(contact.Attribute("uri"), "@").first; !user.empty()) contacts.push_back(user);
        }
    }
    return contacts;
}

}  // namespace ilumerio::sip_stack
