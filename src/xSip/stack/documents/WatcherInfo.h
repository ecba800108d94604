#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ilumerio::sip_stack {

/// Someone who watches our presence, or asks to.
struct Watcher {
    std::string user;
    std::string event;   ///< One of the words of RFC 3858, or "undefined".
    std::string status;  ///< Likewise.

    auto operator<=>(const Watcher&) const = default;
};

/// A watcher-information document (RFC 3858).
struct WatcherInfo {
    int32_t version = 0;
    bool full = false;
    std::map<std::string, std::vector<Watcher>> lists;  ///< By the watched resource.

    static std::optional<WatcherInfo> Parse(std::string_view body);
};

/// Tells news from a partial document that has been overtaken.
class WatcherLists {
public:
    /// The watchers to report, in order and each once.
    std::vector<Watcher> Merge(const WatcherInfo& info);

private:
    std::map<std::string, int32_t> m_FullVersions;  ///< By resource: the version that the partial ones build on.
};

}  // namespace ilumerio::sip_stack
