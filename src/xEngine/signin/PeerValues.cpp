#include "xEngine/signin/PeerValues.h"

#include "xUtil/text/Text.h"

namespace ilumerio {

std::string ValueOf(const NameValues& data, const std::string& name) {
    const auto found = data.find(name);
    return found == data.end() ? "" : found->second;
}

PeerValues PeerValues::Read(const NameValues& data, const std::string& prefix) {
    const auto value = [&](const char* name) { return ValueOf(data, prefix + name); };
    return {.sipId = value("SIPID"),
            .aid = value("AID"),
            .network = {.privateAddress = value("IP"),
                        .privatePort = ToInt(value("PORT")),
                        .publicAddress = value("NATIP"),
                        .publicPort = ToInt(value("NATPORT")),
                        .natType = ToInt(value("NATTYPE"))}};
}

std::vector<ListedContact> ReadContactList(const NameValues& data) {
    struct Group {
        const char* prefix;
        std::optional<BuddyState> state;  ///< Empty when each contact brings its own.
    };
    constexpr Group kGroups[] = {{"CT"}, {"IR", BuddyState::Pending}, {"RR", BuddyState::Authorize}};

    std::vector<ListedContact> contacts;
    for (const Group& group : kGroups) {
        for (size_t index = 0;; ++index) {
            const std::string prefix = group.prefix + std::to_string(index) + "_";
            if (!data.contains(prefix + "SIPID")) break;
            const BuddyState state = group.state.value_or(BuddyStateOf(ValueOf(data, prefix + "STATUS")));
            contacts.push_back({PeerValues::Read(data, prefix), state});
        }
    }
    return contacts;
}

}  // namespace ilumerio
