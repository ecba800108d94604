#include <algorithm>
#include <cstdint>
#include <cstring>

#include "xUtil/xml/XmlTree.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ilumerio {
namespace {

/// As tinyxml2 reads white space, a name and a reference; it goes no deeper than it.
constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') || c == ':' || c == '_';
}
constexpr bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
constexpr int kDeepest = 64;

/// How a run of characters becomes a value.
struct Coding {
    bool references;  ///< Whether "&...;" is decoded.
    bool collapse;    ///< Whether white space is trimmed and each run of it made one blank; else line ends become LF.
};
constexpr Coding kAttribute{.references = true, .collapse = false};
constexpr Coding kCData{.references = false, .collapse = false};

/// The first byte from `p` on that a run cannot copy as it stands: '&', and white space where it is collapsed or the
/// ends of lines where it is not. Sixteen bytes at a time, since a voice message's text is megabytes long.
const char* NextSpecial(const char* p, const char* end, bool collapse) {
#if defined(__SSE2__)
    const __m128i ampersand = _mm_set1_epi8('&'), blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                  belowTab = _mm_set1_epi8('\r' - '\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i found;
        if (collapse) {
            // A byte from '\t' to '\r' is one whose distance above '\t' is at most 4, unsigned.
            const __m128i aboveTab = _mm_sub_epi8(bytes, tab);
            found =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(_mm_min_epu8(aboveTab, belowTab), aboveTab));
        } else {
            found = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        }
        found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, ampersand));
        if (const int mask = _mm_movemask_epi8(found)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    return std::find_if(
        p, end, [collapse](char c) { return c == '&' || (collapse ? IsWhiteSpace(c) : c == '\r' || c == '\n'); });
}

/// The reference at `p`, written into `bytes` as tinyxml2 writes it, and `p` moved past it. False for a reference
/// that tinyxml2 would leave as it stands, or turn into a NUL or into nothing: those are left to it.
bool DecodeReference(const char*& p, const char* end, char (&bytes)[4], size_t& size) {
    const std::string_view rest(p + 1, static_cast<size_t>(end - p - 1));
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"quot;", '"'}, {"amp;", '&'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
    for (const auto& [name, value] : kNamed) {
        if (rest.starts_with(name)) {
            bytes[0] = value;
            size = 1;
            p += 1 + name.size();
            return true;
        }
    }
    if (!rest.starts_with('#')) return false;
    const bool hex = rest.size() > 1 && rest[1] == 'x';
    constexpr size_t kLongest = 8;
    size_t at = hex ? 2 : 1;
    uint32_t code = 0;
    for (; at < rest.size() && at - (hex ? 2 : 1) <= kLongest; ++at) {
        const char c = rest[at];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
        } else {
            break;
        }
        code = code * (hex ? 16 : 10) + digit;
    }
    const size_t digits = at - (hex ? 2 : 1);
    if (digits == 0 || digits > kLongest || at == rest.size() || rest[at] != ';') return false;
    if (code == 0 || code >= 0x200000) return false;
    // UTF-8, surrogates included, as tinyxml2 writes it.
    size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static constexpr uint8_t kFirstMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t i = size - 1; i > 0; --i, code >>= 6)
        bytes[i] = static_cast<char>(0x80 | (code & 0x3F));
    bytes[0] = static_cast<char>(code | kFirstMark[size]);
    p += 1 + at + 1;
    return true;
}

/// The value of the run [p, end) into `out`. False when it holds a reference that is left to tinyxml2.
bool Decode(const char* p, const char* end, Coding coding, std::string& out) {
    out.clear();
    out.reserve(static_cast<size_t>(end - p));  // nothing decodes longer than it is written
    bool blank = false;                         // white space since the last word, written as one blank before the next
    const auto put = [&](const char* from, size_t size) {
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out.append(from, size);
    };
    while (p != end) {
        const char* special = NextSpecial(p, end, coding.collapse);
        if (special != p) put(p, static_cast<size_t>(special - p));
        if ((p = special) == end) break;
        if (*p == '&' && coding.references) {
            char bytes[4];
            size_t size = 0;
            if (!DecodeReference(p, end, bytes, size)) return false;
            for (size_t i = 0; i < size; ++i) {
                if (coding.collapse && IsWhiteSpace(bytes[i])) {
                    blank = true;
                } else {
                    put(bytes + i, 1);
                }
            }
        } else if (*p == '&') {
            put(p++, 1);
        } else if (coding.collapse) {
            blank = true;
            p = std::find_if_not(p + 1, end, IsWhiteSpace);
        } else {
            // CR LF, LF CR, CR and LF each become one LF.
            const char pair = *p == '\r' ? '\n' : '\r';
            p += p + 1 != end && p[1] == pair ? 2 : 1;
            out += '\n';
        }
    }
    return true;
}

class PlainReader {
public:
    PlainReader(std::string_view text, bool collapse)
        : m_At(text.data()), m_End(text.data() + text.size()), m_Text{.references = true, .collapse = collapse} {}

    std::optional<XmlNode> Document() {
        // tinyxml2 reads up to the first NUL. An empty view may have no storage at all, which memchr must not get.
        if (m_At == m_End || std::memchr(m_At, '\0', static_cast<size_t>(m_End - m_At))) return std::nullopt;
        SkipWhiteSpace();
        if (At("\xEF\xBB\xBF")) m_At += 3;
        std::optional<XmlNode> root;
        bool declarations = true;  // they may only come first
        for (SkipWhiteSpace(); m_At != m_End; SkipWhiteSpace()) {
            if (At("<?")) {
                if (!declarations || !SkipPast(2, "?>")) return std::nullopt;
                continue;
            }
            declarations = false;
            if (At("<!--")) {
                if (!SkipPast(4, "-->")) return std::nullopt;
            } else if (root || !AtElement() || !Element(root.emplace(), 1)) {
                return std::nullopt;
            }
        }
        return root;
    }

private:
    bool At(std::string_view text) const { return std::string_view(m_At, m_End).starts_with(text); }
    bool AtElement() const { return m_End - m_At >= 2 && m_At[0] == '<' && IsNameStart(m_At[1]); }
    void SkipWhiteSpace() { m_At = std::find_if_not(m_At, m_End, IsWhiteSpace); }

    /// Past the first `end` at least `offset` bytes on.
    bool SkipPast(size_t offset, std::string_view end) {
        const std::string_view rest(m_At, m_End);
        const size_t found = rest.find(end, offset);
        if (found == std::string_view::npos) return false;
        m_At += found + end.size();
        return true;
    }

    std::string_view Name() {
        const char* start = m_At;
        if (m_At != m_End && IsNameStart(*m_At)) m_At = std::find_if_not(m_At + 1, m_End, IsNameChar);
        return {start, m_At};
    }

    /// From its '<' to the end of its end tag.
    bool Element(XmlNode& node, int depth) {
        if (depth > kDeepest) return false;
        ++m_At;
        node.name = Name();
        for (SkipWhiteSpace(); m_At != m_End; SkipWhiteSpace()) {
            if (*m_At == '>') {
                ++m_At;
                return Content(node, depth);
            }
            if (At("/>")) {
                m_At += 2;
                return true;
            }
            if (!Attribute(node)) return false;
        }
        return false;
    }

    bool Attribute(XmlNode& node) {
        const std::string_view name = Name();
        if (name.empty()) return false;
        SkipWhiteSpace();
        if (m_At == m_End || *m_At++ != '=') return false;
        SkipWhiteSpace();
        if (m_At == m_End || (*m_At != '"' && *m_At != '\'')) return false;
        const char quote = *m_At++;
        const auto* close = static_cast<const char*>(std::memchr(m_At, quote, static_cast<size_t>(m_End - m_At)));
        if (!close || std::ranges::any_of(node.attributes, [&](const auto& other) { return other.first == name; })) {
            return false;
        }
        std::string value;
        if (!Decode(m_At, close, kAttribute, value)) return false;
        node.attributes.emplace_back(name, std::move(value));
        m_At = close + 1;
        return true;
    }

    /// From after the start tag to the end of the end tag.
    bool Content(XmlNode& node, int depth) {
        bool first = true;  // only the first child's text is kept, so only its references matter
        for (;;) {
            // A run of white space alone before a tag is no text.
            const char* start = m_At;
            SkipWhiteSpace();
            if (m_At == m_End) return false;
            if (*m_At != '<') {
                const auto* tag = static_cast<const char*>(std::memchr(m_At, '<', static_cast<size_t>(m_End - m_At)));
                if (!tag || (first && !Decode(start, tag, m_Text, node.text))) return false;
                m_At = tag;
            } else if (At("</")) {
                m_At += 2;
                const std::string_view name = Name();
                SkipWhiteSpace();
                if (m_At == m_End || *m_At != '>' || name.empty() || name != node.name) return false;
                ++m_At;
                return true;
            } else if (At("<!--")) {
                if (!SkipPast(4, "-->")) return false;
            } else if (At("<![CDATA[")) {
                const char* begin = m_At + 9;
                if (!SkipPast(9, "]]>") || (first && !Decode(begin, m_At - 3, kCData, node.text))) return false;
            } else if (!AtElement() || !Element(node.children.emplace_back(), depth + 1)) {
                return false;
            }
            first = false;
        }
    }

    const char* m_At;
    const char* m_End;
    const Coding m_Text;
};

}  // namespace

std::optional<XmlNode> ReadPlainXml(std::string_view text, bool collapse) {
    return PlainReader(text, collapse).Document();
}

}  // namespace ilumerio
