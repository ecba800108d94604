// SipMessage: whether a received message is well-formed enough to be acted on, and what to answer when it is not.

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <type_traits>

#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/SipMessage.h"

namespace ilumerio {
namespace {

using namespace sip_header;
using namespace sip_status;

constexpr std::string_view kVersion = "SIP/2.0";
constexpr int kNotAnswered = 0;
constexpr int64_t kLargestSequenceNumber = (int64_t{1} << 32) - 1;

/// The first five a request must have, and all but Via at most once.
constexpr std::array kCountedHeaders = {kVia, kFrom, kTo, kCallId, kCSeq, kMaxForwards, kContentLength, kContentType};
constexpr size_t kRequiredHeaders = 5;

/// How many lines each of the counted headers has, in one pass.
std::array<size_t, kCountedHeaders.size()> CountedLines(const HeaderLines& headers) {
    // Where each header's lines are counted; the others all go to one place after the counted ones.
    constexpr auto kPlaces = [] {
        std::array<uint8_t, std::numeric_limits<std::underlying_type_t<HeaderId>>::max() + 1> places{};
        places.fill(kCountedHeaders.size());
        for (size_t i = 0; i < kCountedHeaders.size(); ++i)
            places[static_cast<size_t>(kCountedHeaders[i].id)] = static_cast<uint8_t>(i);
        return places;
    }();
    std::array<size_t, kCountedHeaders.size() + 1> counts{};
    for (const HeaderLine& line : headers)
        ++counts[kPlaces[static_cast<size_t>(line.id)]];
    std::array<size_t, kCountedHeaders.size()> counted{};
    std::copy_n(counts.begin(), counted.size(), counted.begin());
    return counted;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, IsDigit);
}

/// A number that fits a sequence number, which has 32 bits.
bool IsSequenceNumber(std::string_view text) {
    return IsDigits(text) && text.size() <= 10 && ToInt64(text) <= kLargestSequenceNumber;
}

struct CSeqValue {
    std::string_view number;
    std::string_view method;
};

CSeqValue CSeqOf(std::string_view value) {
    const size_t space = std::min(FirstOf(value, kLinearWhiteSpace), value.size());
    return {value.substr(0, space), Trimmed(value.substr(space), kLinearWhiteSpace)};
}

struct RequestLine {
    std::string_view method;
    std::string_view uri;
    std::string_view version;
};

/// Empty unless it has three parts, each set off by exactly one space.
std::optional<RequestLine> RequestLineOf(std::string_view line) {
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    const RequestLine parts{line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)};
    if (parts.method.empty() || parts.uri.empty() || parts.version.empty()) return std::nullopt;
    if (FirstOf(parts.version, kLinearWhiteSpace) != std::string_view::npos) return std::nullopt;
    return parts;
}

bool IsSipVersion(std::string_view version) {
    return StartsWith(version, "SIP/", true) && version.size() > 4;
}

std::optional<Refusal> Refused(int code, std::string headerLines = {}) {
    return Refusal{code, std::move(headerLines)};
}

}  // namespace

std::optional<Refusal> SipMessage::CheckRequest(RequestRules rules) const {
    const bool standard = rules == RequestRules::Standard;
    const HeaderLines& headers = Headers();
    // What does not end in a version is not meant as a request.
    const std::string_view start = Trimmed(headers.StartLine(), kLinearWhiteSpace);
    const size_t lastSpace = LastOf(start, kLinearWhiteSpace);
    if (!IsSipVersion(lastSpace == std::string_view::npos ? start : start.substr(lastSpace + 1))) {
        return Refused(kNotAnswered);
    }
    const std::optional<RequestLine> line = RequestLineOf(headers.StartLine());
    if (!line || !IsToken(line->method) || !IsSipVersion(line->version)) return Refused(kBadRequest);
    if (!EqualsIgnoreCase(line->version, kVersion)) return Refused(kVersionNotSupported);
    // An address in angle brackets is no Request-URI.
    if (standard && FirstOf(line->uri, "<>\"") != std::string_view::npos) return Refused(kBadRequest);

    const auto counts = CountedLines(headers);
    if (std::ranges::count(std::span(counts).first(kRequiredHeaders), 0) != 0) return Refused(kBadRequest);
    // The service's servers send methods of their own, such as BENOTIFY, which want no answer.
    const SipMethod method = MethodFromName(ToUpper(line->method));
    if (standard && method == SipMethod::None) return Refused(kNotImplemented);
    if (std::ranges::any_of(std::span(counts).subspan(1), [](size_t count) { return count > 1; })) {
        return Refused(kBadRequest);
    }
    const CSeqValue cseq = CSeqOf(headers.First(kCSeq).value);
    if (!IsSequenceNumber(cseq.number) || !EqualsIgnoreCase(cseq.method, line->method)) return Refused(kBadRequest);
    // The parse has read From, To, Via and Contact already, and noted whether each of their values can be answered.
    if (m_HasMalformedAddress) return Refused(kBadRequest);

    if (const HeaderLine length = headers.First(kContentLength)) {
        if (!IsDigits(length.value)) return Refused(kBadRequest);
        const size_t bodySize =
            headers.BodyOffset() == std::string_view::npos ? 0 : m_Text.size() - headers.BodyOffset();
        if (standard && static_cast<uint64_t>(ToInt64(length.value)) > bodySize) return Refused(kBadRequest);
    }

    const std::string_view uri = Trimmed(line->uri, "<>");
    const std::string_view scheme = uri.substr(0, uri.find(':'));
    const bool known =
        EqualsIgnoreCase(scheme, "sip") || EqualsIgnoreCase(scheme, "sips") || EqualsIgnoreCase(scheme, "tel");
    if (!known || uri.find(':') == std::string_view::npos) return Refused(kUnsupportedUriScheme);
    // Headers may stand in a URI of a Contact, never in a Request-URI; a user part may hold a "?" of its own.
    const size_t at = uri.rfind('@');
    const std::string_view host = at == std::string_view::npos ? uri : uri.substr(at);
    if (!EqualsIgnoreCase(scheme, "tel") && host.find('?') != std::string_view::npos) return Refused(kBadRequest);

    // A standard server is offered no extension, and an ACK or a CANCEL asks for none. The service's servers require
    // those that our requests to them announce.
    if (standard && method != SipMethod::Ack && method != SipMethod::Cancel) {
        const std::vector<std::string_view> required = headers.Values(kRequire);
        if (!required.empty()) {
            std::string list;
            for (const std::string_view option : required)
                list.append(list.empty() ? "" : ", ").append(option);
            return Refused(kBadExtension, "Unsupported: " + list + "\r\n");
        }
    }
    return std::nullopt;
}

bool SipMessage::IsReadableResponse() const {
    const HeaderLines& headers = Headers();
    const std::string_view code =
        headers.StartLine().substr(std::min(kVersion.size() + 1, headers.StartLine().size()), 4);
    const bool threeDigits = code.size() >= 3 && IsDigits(code.substr(0, 3)) && (code.size() == 3 || code[3] == ' ');
    return threeDigits && m_StatusCode >= kTrying && m_StatusCode < 700 && headers.Count(kVia) > 0 &&
           IsSequenceNumber(CSeqOf(headers.First(kCSeq).value).number);
}

}  // namespace ilumerio
