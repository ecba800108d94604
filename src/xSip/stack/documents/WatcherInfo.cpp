#include "xSip/stack/documents/WatcherInfo.h"

#include <algorithm>
#include <set>
#include <span>

#include "xSip/stack/documents/PresenceDocument.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

constexpr std::string_view kEvents[] = {"subscribe", "approved", "deactivated", "probation",
                                        "rejected",  "timeout",  "giveup",      "noresource"};
constexpr std::string_view kStatuses[] = {"pending", "active", "waiting", "terminated"};

std::string OneOf(std::span<const std::string_view> words, const std::string& word) {
    return std::ranges::find(words, word) != words.end() ? word : "undefined";
}

}  // namespace

std::optional<WatcherInfo> WatcherInfo::Parse(std::string_view body) {
    const auto document = ParseNotifyBody(body);
    if (!document || document->Root().Name() != "watcherinfo") return std::nullopt;

    const XmlElement root = document->Root();
    WatcherInfo info;
    info.version = ToInt(root.Attribute("version"));
    info.full = root.Attribute("state") == "full";
    for (const XmlElement& list : root.Children("watcher-list")) {
        Log(LogModule::Sip, "HandleWatcherMessage: Resource = [%s]", list.Attribute("resource"));
        std::vector<Watcher> watchers;
        for (const XmlElement& entry : list.Children()) {
            watchers.push_back({TextBetween(entry.Text(), "sip:", "@"), OneOf(kEvents, entry.Attribute("event")),
                                OneOf(kStatuses, entry.Attribute("status"))});
        }
        Log(LogModule::Sip, "HandleWatcherMessage: LocalWT.Watchers.size() = [%d]", watchers.size());
        info.lists.try_emplace(list.Attribute("resource"), std::move(watchers));
    }
    return info;
}

std::vector<Watcher> WatcherLists::Merge(const WatcherInfo& info) {
    std::set<Watcher> news;
    for (const auto& [resource, watchers] : info.lists) {
        const auto [stored, isNew] = m_FullVersions.try_emplace(resource, info.version);
        if (info.full) {
            stored->second = info.version;
        } else if (!isNew && info.version <= stored->second) {
            continue;
        }
        news.insert(watchers.begin(), watchers.end());
    }
    return {news.begin(), news.end()};
}

}  // namespace ilumerio::sip_stack
