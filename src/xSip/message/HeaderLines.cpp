#include "xSip/message/HeaderLines.h"

#include <algorithm>

#include "xSip/message/HeaderValues.h"

namespace ilumerio {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kUsualLineCount = 24;

std::string_view WithoutTrailing(std::string_view text, char a, char b) {
    while (!text.empty() && (text.back() == a || text.back() == b))
        text.remove_suffix(1);
    return text;
}

bool ContinuesTheLineBefore(std::string_view line) {
    return line.starts_with(' ') || line.starts_with('\t');
}

// A number left out of the list would match no line at all: the list gives each once, in the numbers' order.
static_assert([] {
    for (size_t i = 0; i < sip_header::kNumbered.size(); ++i) {
        if (sip_header::kNumbered[i].id != static_cast<HeaderId>(i + 1)) return false;
    }
    return true;
}());

constexpr size_t kLongestName = std::ranges::max(sip_header::kNumbered, {}, [](const HeaderName& header) {
                                    return header.full.size();
                                }).full.size();
constexpr size_t kMostOfOneLength = 5;

/// The numbered headers by the length of their full names, which leaves at most a few to compare a name with.
struct OfOneLength {
    std::array<HeaderName, kMostOfOneLength> headers{};
    size_t count = 0;
};

constexpr auto kByLength = [] {
    std::array<OfOneLength, kLongestName + 1> table{};
    for (const HeaderName& header : sip_header::kNumbered) {
        OfOneLength& same = table[header.full.size()];
        if (same.count == same.headers.size()) throw "kMostOfOneLength is too small";
        same.headers[same.count++] = header;
    }
    return table;
}();

/// The numbered headers by their compact forms, each one lower-case letter.
constexpr auto kByLetter = [] {
    std::array<HeaderId, 26> table{};
    for (const HeaderName& header : sip_header::kNumbered) {
        if (header.compact.empty()) continue;
        if (header.compact.size() != 1 || !IsLower(header.compact[0])) throw "a compact form is one lower-case letter";
        table[static_cast<size_t>(header.compact[0] - 'a')] = header.id;
    }
    return table;
}();

}  // namespace

HeaderId HeaderIdOf(std::string_view name) {
    if (name.size() == 1) {
        const auto lower = static_cast<char>(name[0] | 0x20);
        return IsLower(lower) ? kByLetter[static_cast<size_t>(lower - 'a')] : HeaderId::Other;
    }
    if (name.size() > kLongestName) return HeaderId::Other;
    const OfOneLength& candidates = kByLength[name.size()];
    for (size_t i = 0; i < candidates.count; ++i) {
        if (EqualsIgnoreCase(name, candidates.headers[i].full)) return candidates.headers[i].id;
    }
    return HeaderId::Other;
}

HeaderLine HeaderLine::From(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == kNone) return {text};
    const std::string_view name = WithoutTrailing(text.substr(0, colon), ' ', '\t');
    return {text, name, Trimmed(text.substr(colon + 1), kLinearWhiteSpace), HeaderIdOf(name)};
}

HeaderLines::HeaderLines(std::string_view message) {
    m_Storage.reserve(message.size());  // It never grows, so the views into it hold.
    m_Lines.reserve(kUsualLineCount);
    size_t lineStart = 0;  // Of the header line being collected, in `m_Storage`.
    const auto finishLine = [&] {
        if (lineStart < m_Storage.size())
            m_Lines.push_back(HeaderLine::From(std::string_view(m_Storage).substr(lineStart)));
        lineStart = m_Storage.size();
    };

    for (size_t next = 0; next < message.size();) {
        const size_t end = std::min(message.find('\n', next), message.size());
        std::string_view raw = WithoutTrailing(message.substr(next, end - next), '\r', '\r');
        const bool continuation = next > 0 && lineStart < m_Storage.size() && ContinuesTheLineBefore(raw);
        if (continuation) {
            // A joined line is shorter than the two that it was, so the storage still holds it.
            raw = Trimmed(raw, kLinearWhiteSpace);
            if (!raw.empty()) m_Storage += ' ';
        } else if (next > 0) {
            finishLine();
        }
        if (raw.find('\r') == kNone) {
            m_Storage += raw;
        } else {
            std::ranges::remove_copy(raw, std::back_inserter(m_Storage), '\r');
        }

        if (next == 0) {
            m_StartLine = m_Storage;
            lineStart = m_Storage.size();
        } else if (m_Storage.size() == lineStart && !continuation && end < message.size()) {
            m_BodyOffset = end + 1;
            return;
        }
        next = end + 1;
    }
    finishLine();
}

HeaderLine HeaderLines::First(const HeaderName& header) const {
    const auto found = std::ranges::find_if(m_Lines, [&](const HeaderLine& line) { return line.Is(header); });
    return found == m_Lines.end() ? HeaderLine{} : *found;
}

HeaderLine HeaderLines::Last(const HeaderName& header) const {
    const auto found =
        std::find_if(m_Lines.rbegin(), m_Lines.rend(), [&](const HeaderLine& line) { return line.Is(header); });
    return found == m_Lines.rend() ? HeaderLine{} : *found;
}

size_t HeaderLines::Count(const HeaderName& header) const {
    return static_cast<size_t>(std::ranges::count_if(m_Lines, [&](const HeaderLine& line) { return line.Is(header); }));
}

std::vector<std::string_view> HeaderLines::Values(const HeaderName& header) const {
    std::vector<std::string_view> values;
    for (const HeaderLine& line : m_Lines) {
        if (!line.Is(header)) continue;
        const std::vector<std::string_view> more = SplitValues(line.value);
        values.insert(values.end(), more.begin(), more.end());
    }
    return values;
}

}  // namespace ilumerio
