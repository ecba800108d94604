#include "xSip/message/SipStreamFramer.h"

#include <algorithm>
#include <cstring>

#include "xSip/message/HeaderLines.h"

namespace ilumerio {
namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr size_t kNone = std::string_view::npos;

size_t FindBlankLine(std::string_view text, size_t from) {
    const void* found = memmem(text.data() + from, text.size() - from, kBlankLine.data(), kBlankLine.size());
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : kNone;
}

size_t BodySize(std::string_view headers) {
    for (size_t end; (end = headers.find('\n')) != kNone; headers.remove_prefix(end + 1)) {
        const HeaderLine line = HeaderLine::From(headers.substr(0, end));
        if (line.Is(sip_header::kContentLength)) return static_cast<size_t>(std::max(ToInt(line.value), 0));
    }
    return 0;
}

}  // namespace

bool SipStreamFramer::AddData(std::string_view bytes) {
    if (m_Overflowed) return false;
    if (m_Buffer.empty()) {
        m_Buffer = bytes.substr(Deliver(bytes));
    } else {
        m_Buffer += bytes;
        m_Buffer.erase(0, Deliver(m_Buffer));
    }
    m_Overflowed = std::max(m_MessageSize, m_Buffer.size()) > kMaxMessageSize;
    if (m_Overflowed) std::string().swap(m_Buffer);
    return !m_Overflowed;
}

size_t SipStreamFramer::Deliver(std::string_view stream) {
    std::string_view rest = stream;
    while (!rest.empty()) {
        if (m_MessageSize == 0) {
            const size_t blankLine = FindBlankLine(rest, m_Searched);
            if (blankLine == kNone) {
                m_Searched = rest.size() - std::min(rest.size(), kBlankLine.size() - 1);
                break;
            }
            const size_t headerSize = blankLine + kBlankLine.size();
            m_MessageSize = headerSize + BodySize(rest.substr(0, headerSize));
        }
        if (m_MessageSize > std::min(rest.size(), kMaxMessageSize)) break;

        // Line breaks in front of a message are keep-alives.
        const std::string_view message = rest.substr(0, m_MessageSize);
        if (m_Sink) m_Sink->OnDatagram(message.substr(std::min(message.find_first_not_of("\r\n"), message.size())));
        rest.remove_prefix(m_MessageSize);
        m_MessageSize = m_Searched = 0;
    }
    return stream.size() - rest.size();
}

}  // namespace ilumerio
