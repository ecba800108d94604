#include "xEngine/signin/PeerValues.h"

#include "xUtil/text/Text.h"

namespace ilumerio {

std::string ValueOf(const NameValues& data, const std::string& name) {
    const auto found = data.find(name);
    return found == data.end() ? "" : found->second;
}

PeerValues PeerValues::Read(const NameValues& data, const std::string& prefix) {
    // The names that begin with the prefix stand together in the map: one search finds them all, which counts for
    // a contact list of thousands of values.
    std::string_view sipId, aid, privateAddress, privatePort, publicAddress, publicPort, natType;
    const std::pair<std::string_view, std::string_view*> fields[] = {
        {"SIPID", &sipId},         {"AID", &aid},
        {"IP", &privateAddress},   {"PORT", &privatePort},
        {"NATIP", &publicAddress}, {"NATPORT", &publicPort},
        {"NATTYPE", &natType}};
    for (auto entry = data.lower_bound(prefix); entry != data.end() && entry->first.starts_with(prefix); ++entry) {
        const std::string_view name = std::string_view(entry->first).substr(prefix.size());
        for (const auto& [field, value] : fields)
            if (name == field) *value = entry->second;
    }
    return {.sipId = std::string(sipId),
            .aid = std::string(aid),
            .network = {.privateAddress = std::string(privateAddress),
                        .privatePort = ToInt(privatePort),
                        .publicAddress = std::string(publicAddress),
                        .publicPort = ToInt(publicPort),
                        .natType = ToInt(natType)}};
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
