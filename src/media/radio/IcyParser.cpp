#include "media/radio/IcyParser.h"

#include <algorithm>
#include <utility>

#include "http/ResponseParser.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxHeaderSize = 32768;
constexpr size_t kMetadataUnit = 16;
constexpr int kFound = 302;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

std::string_view TakeFront(std::string_view& block, size_t& wanted) {
    const std::string_view front = block.substr(0, wanted);
    block.remove_prefix(front.size());
    wanted -= front.size();
    return front;
}

/// "StreamTitle='...';"
void ParseMetadata(const std::string& metadata, PlaybackListener& listener) {
    if (const std::string title = TextBetween(metadata, "'", "'"); !title.empty()) listener.OnStreamTitle(title);
}

}  // namespace

IcyParser::State IcyParser::Feed(std::string_view block, std::string& audio, PlaybackListener& listener) {
    if (m_State == State::Streaming) Demultiplex(block, audio, listener);
    if (m_State != State::Header) return m_State;

    m_Header += block;
    if (const size_t end = m_Header.find(kHeaderEnd); end != std::string::npos) {
        const std::string_view header(m_Header.data(), end);
        m_State = Contains(header, "ICY 200 OK") ? State::Streaming : HandleHttpHeader();
        if (m_State == State::Streaming) {
            ParseIcyHeaders(header, listener);
            Demultiplex(std::string_view(m_Header).substr(end + kHeaderEnd.size()), audio, listener);
        }
    }
    if (m_State == State::Header && m_Header.size() > kMaxHeaderSize) m_State = State::Refused;
    return m_State;
}

/// A redirect is taken from the anchor of its page, which may still be on its way.
IcyParser::State IcyParser::HandleHttpHeader() {
    if (ResponseHead(m_Header).Status() != kFound) return State::Refused;
    m_RedirectUrl = TextBefore(TextAfter(TextAfter(m_Header, "Redirect"), "<a href=\""), "\">");
    return m_RedirectUrl.empty() ? State::Header : State::Redirected;
}

void IcyParser::ParseIcyHeaders(std::string_view header, PlaybackListener& listener) {
    const auto value = [header](const std::string& name) { return TextBetween(header, "\nicy-" + name + ":", "\r"); };
    m_AudioLeft = m_Interval = std::max(0, ToInt(value("metaint")));
    listener.OnStreamInfo({value("name"), value("genre"), value("url"), value("br")});
}

void IcyParser::Demultiplex(std::string_view block, std::string& audio, PlaybackListener& listener) {
    if (m_Interval == 0) audio += std::exchange(block, {});
    while (!block.empty()) {
        if (m_MetadataLeft > 0) {
            m_Metadata += TakeFront(block, m_MetadataLeft);
            if (m_MetadataLeft == 0) ParseMetadata(std::exchange(m_Metadata, {}), listener);
        } else if (m_AudioLeft > 0) {
            audio += TakeFront(block, m_AudioLeft);
        } else {
            m_MetadataLeft = static_cast<uint8_t>(block.front()) * kMetadataUnit;
            m_AudioLeft = m_Interval;
            block.remove_prefix(1);
        }
    }
}

}  // namespace ilumerio
