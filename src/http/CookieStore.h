#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "http/ResponseParser.h"

namespace ilumerio {

/// The cookies that all HTTP clients of the process share, in memory only. Any thread may call.
/// Of a cookie's attributes only "expires" and "domain" have an effect, and a newer cookie replaces no older one.
/// Servers cannot make it grow without bound: beyond a host's or the store's share, the oldest cookies are forgotten.
class CookieStore {
public:
    static constexpr size_t kMaxCookieSize = 4096;  ///< A longer Set-Cookie value is ignored.
    static constexpr size_t kMaxCookiesPerKey = 50;
    static constexpr size_t kMaxCookies = 3000;

    static CookieStore& Instance();

    void StoreSetCookies(const ResponseHead& head, const std::string& host);

    /// `setCookie` is the header's value. A cookie for a domain that `host` is not in is dropped.
    void AddCookie(std::string_view setCookie, const std::string& host);

    /// "a=1; b=2": the host's own cookies and then those of one of its domains, newest first. Empty without any.
    std::string CookieText(const std::string& host);

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;
        std::time_t expires = 0;
        uint64_t serial = 0;  ///< Counts up from the store's first cookie.

        bool IsExpired() const;
    };

    static Cookie ParseSetCookie(std::string_view setCookie);

    /// At most two.
    std::vector<std::string> KeysFor(const std::string& host) const;

    /// Purges expired cookies and then the oldest, until the store holds no more than its share.
    void Shrink();

    std::mutex m_Mutex;
    std::map<std::string, std::deque<Cookie>> m_Cookies;  ///< By host or domain attribute.
    size_t m_Count = 0;
    uint64_t m_Serial = 0;
};

}  // namespace ilumerio
