#include "xSip/message/HeaderLines.h"

#include <algorithm>

namespace ilumerio {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kUsualLineCount = 24;

std::string_view WithoutTrailing(std::string_view text, char a, char b) {
    while (!text.empty() && (text.back() == a || text.back() == b))
        text.remove_suffix(1);
    return text;
}

}  // namespace

HeaderLine HeaderLine::From(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == kNone) return {text};
    std::string_view value = WithoutTrailing(text.substr(colon + 1), ' ', ' ');
    while (value.starts_with(' '))
        value.remove_prefix(1);
    return {text, WithoutTrailing(text.substr(0, colon), ' ', '\t'), value};
}

HeaderLines::HeaderLines(std::string_view message) {
    m_Storage.reserve(message.size());  // It never grows, so the views into it hold.
    m_Lines.reserve(kUsualLineCount);
    for (size_t next = 0; next < message.size();) {
        const size_t end = std::min(message.find('\n', next), message.size());
        const std::string_view raw = WithoutTrailing(message.substr(next, end - next), '\r', '\r');
        const size_t start = m_Storage.size();
        if (raw.find('\r') == kNone) {
            m_Storage += raw;
        } else {
            std::ranges::remove_copy(raw, std::back_inserter(m_Storage), '\r');
        }

        const std::string_view line = std::string_view(m_Storage).substr(start);
        if (next == 0) {
            m_StartLine = line;
        } else if (!line.empty()) {
            m_Lines.push_back(HeaderLine::From(line));
        } else if (end < message.size()) {
            m_BodyOffset = end + 1;
            return;
        }
        next = end + 1;
    }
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

}  // namespace ilumerio
