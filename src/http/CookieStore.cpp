#include "http/CookieStore.h"

#include <algorithm>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::time_t kDefaultLifeSeconds = 300;
constexpr size_t kMaxKeysPerRequest = 2;

bool DomainMatches(const std::string& host, std::string_view domain) {
    if (domain.starts_with('.')) domain.remove_prefix(1);
    return host == domain || (!IsDottedDecimal(host) && host.ends_with("." + std::string(domain)));
}

/// "Wed, 21-Oct-2015 07:28:00 GMT", also with blanks in the date. Any zone is taken as UTC.
std::optional<std::time_t> ParseDate(std::string_view text) {
    constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto fields = Tokenize(TextAfter(text, ","), " -:");
    if (fields.size() < 6) return std::nullopt;
    const auto* month = std::ranges::find(kMonths, fields[1]);
    const int year = ToInt(fields[2]);
    if (month == std::end(kMonths) || year < 1900 || year > 9999) return std::nullopt;
    std::tm date{.tm_sec = ToInt(fields[5]),
                 .tm_min = ToInt(fields[4]),
                 .tm_hour = ToInt(fields[3]),
                 .tm_mday = ToInt(fields[0]),
                 .tm_mon = static_cast<int>(month - kMonths),
                 .tm_year = year - 1900};
    if (date.tm_mday > 31 || date.tm_hour > 23 || date.tm_min > 59 || date.tm_sec > 59) return std::nullopt;
    return timegm(&date);
}

}  // namespace

CookieStore& CookieStore::Instance() {
    static CookieStore store;
    return store;
}

bool CookieStore::Cookie::IsExpired() const {
    return expires < std::time(nullptr);
}

CookieStore::Cookie CookieStore::ParseSetCookie(std::string_view setCookie) {
    const auto [name, rest] = SplitAtFirst(Trimmed(setCookie), "=");
    const auto [value, attributes] = SplitAtFirst(rest, ";");
    Cookie cookie{name, value};
    std::optional<std::time_t> expires;
    for (const std::string& attribute : Split(attributes, ';')) {
        const std::string_view piece = Trimmed(attribute);
        if (StartsWith(piece, "expires", true)) expires = ParseDate(TextAfter(piece, "="));
        if (StartsWith(piece, "domain", true)) cookie.domain = TextAfter(piece, "=");
    }
    cookie.expires = expires.value_or(std::time(nullptr) + kDefaultLifeSeconds);
    return cookie;
}

void CookieStore::StoreSetCookies(const ResponseHead& head, const std::string& host) {
    for (const std::string& value : head.Values("Set-Cookie"))
        AddCookie(value, host);
}

void CookieStore::AddCookie(std::string_view setCookie, const std::string& host) {
    if (setCookie.size() > kMaxCookieSize) return;
    Cookie cookie = ParseSetCookie(setCookie);
    if (!cookie.domain.empty() && !DomainMatches(host, cookie.domain)) return;
    const std::lock_guard lock(m_Mutex);
    auto& cookies = m_Cookies[cookie.domain.empty() ? host : cookie.domain];
    cookie.serial = m_Serial++;
    cookies.push_front(std::move(cookie));
    ++m_Count;
    // A server that sets the same cookie on every response would otherwise add one each time.
    if (cookies.size() > kMaxCookiesPerKey) {
        cookies.pop_back();
        --m_Count;
    }
    if (m_Count > kMaxCookies) Shrink();
}

void CookieStore::Shrink() {
    for (auto entry = m_Cookies.begin(); entry != m_Cookies.end();) {
        m_Count -= std::erase_if(entry->second, [](const Cookie& cookie) { return cookie.IsExpired(); });
        entry = entry->second.empty() ? m_Cookies.erase(entry) : std::next(entry);
    }
    while (m_Count > kMaxCookies) {
        const auto oldest =
            std::ranges::min_element(m_Cookies, {}, [](const auto& entry) { return entry.second.back().serial; });
        oldest->second.pop_back();
        --m_Count;
        if (oldest->second.empty()) m_Cookies.erase(oldest);
    }
}

std::vector<std::string> CookieStore::KeysFor(const std::string& host) const {
    std::vector<std::string> keys;
    if (m_Cookies.contains(host)) keys.push_back(host);
    for (const auto& [key, cookies] : m_Cookies) {
        const bool domainKey = key.starts_with('.') || key.starts_with("www.");
        if (keys.size() < kMaxKeysPerRequest && key != host && domainKey && DomainMatches(host, key))
            keys.push_back(key);
    }
    return keys;
}

std::string CookieStore::CookieText(const std::string& host) {
    const std::lock_guard lock(m_Mutex);
    std::vector<std::string> pairs;
    for (const std::string& key : KeysFor(host)) {
        auto& cookies = m_Cookies[key];
        m_Count -= std::erase_if(cookies, [](const Cookie& cookie) { return cookie.IsExpired(); });
        for (const Cookie& cookie : cookies)
            pairs.push_back(cookie.name + "=" + cookie.value);
        if (cookies.empty()) m_Cookies.erase(key);
    }
    return Join(pairs, "; ");
}

}  // namespace ilumerio
