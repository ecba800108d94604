#include "http/ResponseParser.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/system/Memory.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr int kNoContent = 204;
constexpr int kNotModified = 304;

/// The pages of a kept body are brought in a step ahead of its bytes: where large pages are not to be had, one call
/// for each step costs much less than a fault for each page, and the body holds no more than a step that has not come.
constexpr size_t kFaultStep = 2 << 20;

/// From this size on, a reserved body is fresh memory, and the kernel's zeroing of it costs more than its bytes' copy:
/// its pages are brought in beside the reading instead of in its way.
constexpr size_t kFilledBeside = 8 << 20;

size_t StepsUpTo(size_t size) {
    return (size + kFaultStep - 1) / kFaultStep * kFaultStep;
}

/// Before `body` grows to `size`.
void FaultInAhead(std::string& body, size_t size) {
    const size_t done = StepsUpTo(body.size());
    const size_t end = std::min(body.capacity(), StepsUpTo(size));
    if (end > done) FaultInPages(body.data() + done, end - done);
}

/// Empty for a negative or overflowing number, and for none.
std::optional<uint64_t> ReadLength(std::string_view text, int base) {
    text = Trimmed(text);
    int64_t length = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), length, base);
    if (result.ec != std::errc() || length < 0) return std::nullopt;
    return length;
}

}  // namespace

ResponseHead::ResponseHead(std::string text) : m_Text(std::move(text)) {
    const std::string_view start = Trimmed(m_Text);
    if (start.starts_with("HTTP/1")) m_Status = ToInt(TextBetween(start, " ", kLineEnd));
}

std::vector<std::string> ResponseHead::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const std::string& line : Tokenize(m_Text, kLineEnd)) {
        if (auto [key, value] = SplitAtFirst(line, ":"); EqualsIgnoreCase(key, name))
            values.push_back(std::move(value));
    }
    return values;
}

std::optional<std::string> ResponseHead::Value(std::string_view name) const {
    auto values = Values(name);
    if (values.empty()) return std::nullopt;
    return std::move(values.front());
}

void ResponseParser::Feed(std::string_view block, std::string& body) {
    while (!block.empty() && !IsComplete() && !HasFailed()) {
        if (m_State == State::BodyUntilClose) {
            Append(body, std::exchange(block, {}));
        } else if (m_State == State::SizedBody || m_State == State::ChunkData) {
            if (m_State == State::SizedBody && m_KeepsBody && body.empty()) Reserve(body);
            const size_t count = std::min<uint64_t>(m_Remaining, block.size());
            Append(body, block.substr(0, count));
            block.remove_prefix(count);
            m_Remaining -= count;
            if (m_Remaining == 0 && !HasFailed())
                m_State = m_State == State::SizedBody ? State::Complete : State::ChunkEnd;
        } else if (CollectUntil(block, m_State == State::Head ? kHeadEnd : kLineEnd)) {
            m_State = AfterPending();
        } else if (m_Pending.size() >= kMaxHeadSize) {
            m_State = State::Failed;
        }
    }
    Settle();
}

void ResponseParser::Reserve(std::string& body) {
    body.reserve(std::min<uint64_t>(m_Remaining, kMaxBodySize));
    // A large body takes fresh memory each time, whose faults would otherwise cost more than its bytes' copying.
    AdviseLargePages(body.data(), body.capacity());
    if (body.capacity() >= kFilledBeside) m_Filler = PageFiller(body.data(), body.capacity(), kFaultStep);
}

void ResponseParser::Settle() {
    if (IsComplete() || HasFailed()) m_Filler = {};
}

void ResponseParser::Append(std::string& body, std::string_view bytes) {
    const size_t size = body.size() + bytes.size();
    if (!m_KeepsBody) {
        body += bytes;
    } else if (size > kMaxBodySize) {
        m_State = State::Failed;
    } else {
        if (size > body.capacity()) {
            // Doubled as the string itself would grow, but with the new room advised before the old bytes move in.
            std::string grown;
            grown.reserve(std::min(std::max(size, 2 * body.capacity()), kMaxBodySize));
            AdviseLargePages(grown.data(), grown.capacity());
            FaultInAhead(grown, size);
            grown += body;
            body.swap(grown);
        }
        if (!m_Filler.Covers(body.data() + size)) FaultInAhead(body, size);
        body += bytes;
    }
}

void ResponseParser::Finish() {
    const bool whole = m_State == State::BodyUntilClose || m_State == State::Trailer || IsComplete();
    m_State = whole ? State::Complete : State::Failed;
    Settle();
}

bool ResponseParser::CollectUntil(std::string_view& block, std::string_view end) {
    while (!block.empty() && m_Pending.size() < kMaxHeadSize) {
        m_Pending += block.front();
        block.remove_prefix(1);
        if (m_Pending.ends_with(end)) return true;
    }
    return false;
}

ResponseParser::State ResponseParser::AfterPending() {
    std::string text = std::exchange(m_Pending, {});
    switch (m_State) {
    case State::Head:
        return AfterHead(std::move(text));
    case State::ChunkEnd:
        return text == kLineEnd ? State::ChunkSize : State::Failed;
    case State::Trailer:
        return text == kLineEnd ? State::Complete : State::Trailer;
    default:
        const auto size = ReadLength(text, 16);
        m_Remaining = size.value_or(0);
        return !size ? State::Failed : *size == 0 ? State::Trailer : State::ChunkData;
    }
}

ResponseParser::State ResponseParser::AfterHead(std::string text) {
    ResponseHead head(std::move(text));
    const int status = head.Status();
    if (status / 100 == 1) return State::Head;  // An interim answer: the real one follows.
    m_Head = std::move(head);

    if (status == kNoContent || status == kNotModified || (m_AnswersConnect && status / 100 == 2))
        return State::Complete;
    if (const auto value = m_Head.Value("Content-Length")) {
        const auto length = ReadLength(*value, 10);
        m_Remaining = length.value_or(0);
        return !length ? State::Failed : *length == 0 ? State::Complete : State::SizedBody;
    }
    const bool chunked = EqualsIgnoreCase(Trimmed(m_Head.Value("Transfer-Encoding").value_or("")), "chunked");
    return chunked ? State::ChunkSize : State::BodyUntilClose;
}

}  // namespace ilumerio
