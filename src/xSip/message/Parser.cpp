#include "xSip/message/Fields.h"
#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

using namespace sip_header;

/// A From or To value: its address, its tag, the value up to the tag, and whether a request may have it, with an
/// address and every parameter named; in one pass over its parameters.
struct Party {
    NameAddress address;
    std::string tag;
    std::string_view beforeTag;  ///< As `BeforeParameter` gives it.
    bool wellFormed = false;

    static Party Of(std::string_view value) {
        Party party{NameAddress::Of(value)};
        std::optional<std::string_view> tag;  // The first one counts, as `ParameterOf` would find it.
        ParameterNames names;
        size_t beforeTag = static_cast<size_t>(party.address.parameters.data() - value.data());
        ForEachItem(party.address.parameters, ';', [&](std::string_view parameter) {
            const std::string_view name = ParameterName(parameter);
            names.See(name);
            if (!tag && EqualsIgnoreCase(name, "tag")) tag = parameter;
            if (!tag) beforeTag = static_cast<size_t>(parameter.data() + parameter.size() - value.data());
        });
        if (tag) party.tag = ParameterValue(*tag);
        party.beforeTag = Trimmed(tag ? value.substr(0, beforeTag) : value, kLinearWhiteSpace);
        party.wellFormed = !party.address.uri.empty() && names.AllNamed();
        return party;
    }
};

/// `line` and its CR LF at the end of `lines`, with one allocation at most.
void AppendLine(std::string& lines, std::string_view line) {
    lines.reserve(lines.size() + line.size() + 2);
    lines.append(line).append("\r\n");
}

void AppendEntry(std::string& list, std::string_view entry) {
    if (!list.empty()) list += ", ";
    list += entry;
}

/// The first part of a multipart/alternative body, with its own headers and the "--" of the next delimiter.
std::optional<std::string> FirstAlternative(std::string_view message, std::string_view contentType) {
    if (!contentType.starts_with("multipart/alternative")) return std::nullopt;
    const std::string boundary =
        ParameterOf(contentType.substr(std::min(contentType.find(';'), contentType.size())), "boundary").value_or("");
    constexpr size_t kLongestBoundary = 70;  // RFC 2046.
    if (boundary.empty() || boundary.size() > kLongestBoundary) return std::nullopt;

    // The first occurrence is the parameter itself.
    const std::string parts = TextAfter(TextAfter(message, boundary), boundary);
    if (parts.empty()) return std::nullopt;
    Log(LogModule::Sip, "multipart/alternative=+++++++++++%s", parts);
    return parts.substr(0, parts.find(boundary));
}

std::string WithLineFeeds(std::string_view body) {
    std::string result;
    result.reserve(body.size() + 1);
    ForEachField(body, '\r', [&](std::string_view piece) { result += piece; });
    result += '\n';
    return result;
}

}  // namespace

void SipMessage::Parse() {
    const HeaderLines& headers = Headers();
    m_Parties.parsed = true;
    ParseStartLine(headers.StartLine());
    std::optional<int32_t> contentLength;
    for (const HeaderLine& line : headers) {
        if (line.id == HeaderId::ContentLength) {
            contentLength = ToInt(line.value);
        } else {
            ParseHeader(line);
        }
    }

    // Without a Content-Length, a datagram's body is all that follows the headers.
    const bool hasBody = headers.BodyOffset() != std::string_view::npos &&
                         (contentLength ? *contentLength > 0 : headers.BodyOffset() < m_Text.size());
    if (auto alternative = FirstAlternative(m_Text, m_ContentType)) {
        m_Body = std::move(*alternative);
    } else if (hasBody) {
        // Not cut to the length: peers echo a changed body under the Content-Length of the request.
        m_Body = WithLineFeeds(std::string_view(m_Text).substr(headers.BodyOffset()));
    }
}

void SipMessage::ParseStartLine(std::string_view line) {
    constexpr std::string_view kVersion = "SIP/2.0";
    constexpr size_t kCodeDigits = 3;
    if (line.empty()) return;
    if (StartsWith(line, kVersion, true) && line.substr(kVersion.size()).starts_with(' ')) {
        line.remove_prefix(kVersion.size() + 1);
    }
    if (PrefixHasNoLetters(line, kCodeDigits)) {
        m_IsRequest = false;
        // A code of more digits is not one that we know, not the one that its first three make.
        m_StatusCode = ToInt(line.substr(0, line.find(' ')));
    } else if (line.size() > kVersion.size() && line[line.size() - kVersion.size() - 1] == ' ' &&
               EqualsIgnoreCase(line.substr(line.size() - kVersion.size()), kVersion)) {
        m_Method = MethodFromName(ToUpper(line.substr(0, line.find(' '))));
    }
}

void SipMessage::ParseHeader(const HeaderLine& line) {
    switch (line.id) {
    case HeaderId::Via:
        ParseVia(line);
        break;
    case HeaderId::From: {
        Party from = Party::Of(line.value);
        m_FromTag = std::move(from.tag);
        m_Parties.from = from.beforeTag;
        m_Parties.fromUser = ViewBetween(from.address.uri, "sip:", "@");
        m_HasMalformedAddress |= !from.wellFormed;
        break;
    }
    case HeaderId::To: {
        Party to = Party::Of(line.value);
        m_ToTag = std::move(to.tag);
        m_Parties.to = to.beforeTag;
        m_ToUser = TextBetween(to.address.uri, ":", "@");
        m_HasMalformedAddress |= !to.wellFormed;
        break;
    }
    case HeaderId::CallId:
        m_CallId = line.value;
        break;
    case HeaderId::CSeq: {
        const size_t space = std::min(FirstOf(line.value, kLinearWhiteSpace), line.value.size());
        m_CSeq = ToInt(line.value.substr(0, space));
        m_Method = MethodFromName(ToUpper(Trimmed(line.value.substr(space), kLinearWhiteSpace)));
        break;
    }
    case HeaderId::WwwAuthenticate:
        ParseWwwAuthenticate(line);
        break;
    case HeaderId::ProxyAuthenticate:
        m_Challenge = {ChallengeKind::ProxyAuthenticate, std::string(line.value)};
        break;
    case HeaderId::RecordRoute:
        AppendLine(m_RecordRouteLines, line.text);
        ParseRoute(line);
        break;
    case HeaderId::Route:
        ParseRoute(line);
        break;
    case HeaderId::Contact:
        m_Parties.contact = line.value;
        ParseContact(line);
        break;
    case HeaderId::ContentType:
        m_ContentType = MediaType(line.value);
        break;
    default:
        break;
    }
}

void SipMessage::ParseVia(const HeaderLine& line) {
    // The first value as it stands, which an answer repeats in its top Via, up to any comma.
    if (m_ViaLines.empty()) {
        m_TopViaOffset = static_cast<size_t>(line.value.data() - line.text.data());
        m_TopViaSize = std::min(line.value.find(','), line.value.size());
    }
    AppendLine(m_ViaLines, line.text);
    std::string room;
    ForEachItem(line.value, ',', [&](std::string_view via) {
        if (via.empty()) {
            m_HasMalformedAddress = true;
            return;
        }
        const std::string_view parameters = via.substr(std::min(via.find(';'), via.size()));
        const std::string_view sentBy = SentProtocolAndBy(via, room);
        // The first of each name counts, as `ParameterOf` would find it, in one pass over them, which also sees that
        // every parameter has a name.
        std::optional<std::string_view> branch, received, rport;
        ParameterNames names;
        ForEachItem(parameters, ';', [&](std::string_view parameter) {
            const std::string_view name = ParameterName(parameter);
            names.See(name);
            std::optional<std::string_view>* const found = EqualsIgnoreCase(name, "branch")     ? &branch
                                                           : EqualsIgnoreCase(name, "received") ? &received
                                                           : EqualsIgnoreCase(name, "rport")    ? &rport
                                                                                                : nullptr;
            if (found && !*found) *found = parameter;
        });
        m_HasMalformedAddress |=
            !names.AllNamed() || !StartsWith(sentBy, "SIP/", true) || sentBy.find(' ') == std::string_view::npos;
        if (received && m_ViaReceived.empty()) m_ViaReceived = ParameterValue(*received);
        if (rport && m_ViaRport < 1) m_ViaRport = ToInt(ParameterValue(*rport));
        if (sentBy.empty() && !branch) return;
        // Each entry is reduced to "SIP/2.0/UDP host:port;branch=...", which is never longer than it was: with the ", "
        // that sets it off, one allocation at most.
        m_ViaList.reserve(m_ViaList.size() + 2 + std::max(sentBy.size(), via.size()));
        if (!m_ViaList.empty()) m_ViaList += ", ";
        m_ViaList += sentBy;
        if (!branch) return;
        std::string value = ParameterValue(*branch);
        m_ViaList.append(";branch=").append(value);
        if (m_Branch.empty()) m_Branch = std::move(value);
    });
}

void SipMessage::ParseRoute(const HeaderLine& line) {
    for (const std::string_view entry : SplitValues(line.value)) {
        const NameAddress route = NameAddress::Of(entry);
        const std::string_view uriParameters = route.uri.substr(std::min(route.uri.find(';'), route.uri.size()));
        if (ParameterOf(uriParameters, "lr") || ParameterOf(route.parameters, "lr")) AppendEntry(m_RouteSet, entry);
    }
}

void SipMessage::ParseContact(const HeaderLine& line) {
    bool first = true;
    ForEachItem(line.value, ',', [&](std::string_view value) {
        const NameAddress address = NameAddress::Of(value);
        if (value != "*") m_HasMalformedAddress |= address.uri.empty() || !HasNamedParameters(address.parameters);
        if (value.empty() || !first) return;
        first = false;
        m_Contact = address.uri;
        m_ContactExpires = ParameterOf(address.parameters, "expires").value_or("");
    });
}

void SipMessage::ParseWwwAuthenticate(const HeaderLine& line) {
    Log(LogModule::Sip, "WWWAUTHENTICATE:::OCS=%s line=%s", IsOcs(Config()) ? "true" : "false", line.value);
    // An "OCS" server offers several schemes, a line for each.
    if (IsOcs(Config()) && !line.value.starts_with("NTLM")) return;
    m_Challenge = {ChallengeKind::WwwAuthenticate, std::string(line.value)};
}

}  // namespace ilumerio
