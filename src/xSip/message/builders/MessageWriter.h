#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "xSip/message/SipMessage.h"
#include "xUtil/text/Decimal.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {

/// Writes the text of a message line by line, from that message's account, method, tags, branch, Call-ID and CSeq.
class MessageWriter {
public:
    explicit MessageWriter(const SipMessage& message);

    /// Line breaks in the arguments are dropped, so that no name or value can add a header of its own.
    template <typename... Arguments>
    MessageWriter& Line(CheckedFormat<sizeof...(Arguments)> format, const Arguments&... arguments) {
        const size_t start = m_Text.size();
        AppendFormatted(m_Text, format, arguments...);
        return EndLine(start);
    }

    /// A line of the pieces one after another, with line breaks dropped as by `Line`, and without a format to read.
    template <typename... Pieces>
    MessageWriter& Header(const Pieces&... pieces) {
        const std::array<std::string_view, sizeof...(Pieces)> line{std::string_view(pieces)...};
        return PutLine(line);
    }

    /// Whole lines, as they are.
    MessageWriter& Lines(std::string_view lines);

    MessageWriter& RequestLine(std::string_view uri);
    MessageWriter& StatusLine(std::string_view reason);

    /// With our To tag, when there is one.
    MessageWriter& To(std::string_view displayName, std::string_view address);
    MessageWriter& From(std::string_view parameters = {});
    /// With the message's branch unless another is given.
    MessageWriter& Via(bool rport = true, std::string_view branch = {});
    MessageWriter& CallIdAndCSeq();
    MessageWriter& Contact(std::string_view uriParameters = {}, std::string_view parameters = {});

    /// To, From, Via, Call-ID and CSeq, as most requests have them.
    MessageWriter& Addressing(std::string_view toDisplayName, std::string_view toAddress);

    /// Max-Forwards, Allow and User-Agent.
    MessageWriter& Capabilities();

    /// Ends the headers with Content-Length, or with Content-Type and Content-Length.
    std::string Finish(std::string_view body = {});
    std::string Finish(std::string_view contentType, std::string_view body);

    /// Ends the headers as they are.
    std::string Close(std::string_view body);

private:
    /// Drops the line breaks from `start` on, and ends the line.
    MessageWriter& EndLine(size_t start);
    /// The pieces of a line one after another, then `EndLine`. None may lie in the text being written.
    MessageWriter& PutLine(std::span<const std::string_view> pieces);

    const SipMessage& m_Message;
    const SipStackConfig& m_Config;
    std::string m_Text;
};

/// ";tag=..." or nothing.
std::string TagParameter(std::string_view tag);

/// ";epid=..." for an "OCS" account, otherwise nothing.
std::string EpidParameter(const SipStackConfig& config);

inline constexpr std::string_view kSdpContentType = "application/sdp";

}  // namespace ilumerio
