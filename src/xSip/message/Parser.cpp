#include "xSip/message/Fields.h"
#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

using namespace sip_header;

constexpr HeaderName kWwwAuthenticate{"WWW-Authenticate"};
constexpr HeaderName kProxyAuthenticate{"Proxy-Authenticate"};
constexpr HeaderName kRecordRoute{"Record-Route"};
constexpr HeaderName kRoute{"Route"};

std::string TagOf(const HeaderLine& line) {
    return TextBetween(line.value, ";tag=", ";");
}

void AppendEntry(std::string& list, std::string_view entry) {
    if (!list.empty()) list += ", ";
    list += entry;
}

std::string_view WithoutLeadingSpaces(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

/// The first part of a multipart/alternative body, with its own headers and the "--" of the next delimiter.
std::optional<std::string> FirstAlternative(std::string_view message, std::string_view contentType) {
    if (!contentType.starts_with("multipart/alternative")) return std::nullopt;
    const std::string boundary = TextBetween(contentType, "boundary=\"", "\"");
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
    ParseStartLine(headers.StartLine());
    int32_t contentLength = 0;
    for (const HeaderLine& line : headers) {
        if (line.Is(kContentLength)) {
            contentLength = ToInt(line.value);
        } else {
            ParseHeader(line);
        }
    }

    if (auto alternative = FirstAlternative(m_Text, m_ContentType)) {
        m_Body = std::move(*alternative);
    } else if (contentLength > 0 && headers.BodyOffset() != std::string_view::npos) {
        // Not cut to the length: peers echo a changed body under the Content-Length of the request.
        m_Body = WithLineFeeds(std::string_view(m_Text).substr(headers.BodyOffset()));
    }
}

void SipMessage::ParseStartLine(std::string_view line) {
    constexpr std::string_view kVersion = "SIP/2.0 ";
    constexpr size_t kCodeDigits = 3;
    if (line.empty()) return;
    if (line.starts_with(kVersion)) line.remove_prefix(kVersion.size());
    if (PrefixHasNoLetters(line, kCodeDigits)) {
        m_IsRequest = false;
        m_StatusCode = ToInt(line.substr(0, kCodeDigits));
    } else if (line.ends_with(" SIP/2.0")) {
        m_Method = MethodFromName(ToUpper(line.substr(0, line.find(' '))));
    }
}

void SipMessage::ParseHeader(const HeaderLine& line) {
    if (line.Is(kVia)) {
        ParseVia(line);
    } else if (line.Is(kFrom)) {
        m_FromTag = TagOf(line);
    } else if (line.Is(kTo)) {
        m_ToTag = TagOf(line);
        m_ToUser = TextBetween(Trimmed(line.value.substr(0, line.value.find(";tag")), " "), ":", "@");
    } else if (line.Is(kCallId)) {
        m_CallId = line.value;
    } else if (line.Is(kCSeq)) {
        m_CSeq = ToInt(line.value);
        m_Method = MethodFromName(ToUpper(Trimmed(TextAfter(line.value, " "), " ")));
    } else if (line.Is(kWwwAuthenticate)) {
        ParseWwwAuthenticate(line);
    } else if (line.Is(kProxyAuthenticate)) {
        m_Challenge = {ChallengeKind::ProxyAuthenticate, std::string(line.value)};
    } else if (line.Is(kRecordRoute)) {
        m_RecordRouteLines.append(line.text).append("\r\n");
        ParseRoute(line);
    } else if (line.Is(kRoute)) {
        ParseRoute(line);
    } else if (line.Is(kContact)) {
        ParseContact(line);
    } else if (line.Is(kContentType)) {
        m_ContentType = line.value;
    }
}

void SipMessage::ParseVia(const HeaderLine& line) {
    m_ViaLines.append(line.text).append("\r\n");
    ForEachField(line.value, ',', [&](std::string_view via) {
        via = WithoutLeadingSpaces(via);
        std::string entry(via.substr(0, via.find(';')));
        ForEachField(via.substr(entry.size()), ';', [&](std::string_view parameter) {
            const std::string_view value = parameter.substr(parameter.find('=') + 1);
            if (StartsWith(parameter, "branch=", true)) {
                entry.append(";").append(parameter);
            } else if (parameter.starts_with("received=") && m_ViaReceived.empty()) {
                m_ViaReceived = value;
            } else if (parameter.starts_with("rport=") && m_ViaRport < 1) {
                m_ViaRport = ToInt(value);
            }
        });
        if (entry.empty()) return;
        if (m_Branch.empty()) m_Branch = TextAfter(entry, ";branch=");
        AppendEntry(m_ViaList, entry);
    });
}

void SipMessage::ParseRoute(const HeaderLine& line) {
    ForEachField(line.value, ',', [&](std::string_view entry) {
        if (Contains(entry, ";lr")) AppendEntry(m_RouteSet, WithoutLeadingSpaces(entry));
    });
}

void SipMessage::ParseContact(const HeaderLine& line) {
    m_Contact = AddressOf(line.value);
    bool found = false;
    ForEachField(line.text, ';', [&](std::string_view parameter) {
        if (found || !StartsWith(parameter, "expires", true)) return;
        m_ContactExpires = TextAfter(parameter, "=");
        found = true;
    });
}

void SipMessage::ParseWwwAuthenticate(const HeaderLine& line) {
    Log(LogModule::Sip, "WWWAUTHENTICATE:::OCS=%s line=%s", IsOcs(m_Config) ? "true" : "false", line.value);
    // An "OCS" server offers several schemes, a line for each.
    if (IsOcs(m_Config) && !line.value.starts_with("NTLM")) return;
    m_Challenge = {ChallengeKind::WwwAuthenticate, std::string(line.value)};
}

}  // namespace ilumerio
