#include "xEngine/signin/PeerValues.h"

#include <limits>
#include <optional>
#include <utility>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// The values of one user, as they stand in the data.
struct PeerFields {
    std::string_view sipId, aid, privateAddress, privatePort, publicAddress, publicPort, natType, status;
    bool listed = false;  ///< It has a SIP id, even an empty one.

    /// Takes the value if the name is one of a user's, and leaves any other name.
    void Take(std::string_view name, std::string_view value) {
        std::string_view* const place = Place(name);
        if (!place) return;
        *place = value;
        listed = listed || place == &sipId;
    }

    /// Where the value of that name goes; null for any other name. Chosen by length first, as it is asked for every
    /// value of a list of thousands.
    std::string_view* Place(std::string_view name) {
        const auto is = [&](std::string_view field, std::string_view& place) {
            return name == field ? &place : nullptr;
        };
        switch (name.size()) {
        case 2:
            return is("IP", privateAddress);
        case 3:
            return is("AID", aid);
        case 4:
            return is("PORT", privatePort);
        case 5:
            if (auto* place = is("SIPID", sipId)) return place;
            return is("NATIP", publicAddress);
        case 6:
            return is("STATUS", status);
        case 7:
            if (auto* place = is("NATPORT", publicPort)) return place;
            return is("NATTYPE", natType);
        default:
            return nullptr;
        }
    }

    PeerValues Values() const {
        return {.sipId = std::string(sipId),
                .aid = std::string(aid),
                .network = {.privateAddress = std::string(privateAddress),
                            .privatePort = ToInt(privatePort),
                            .publicAddress = std::string(publicAddress),
                            .publicPort = ToInt(publicPort),
                            .natType = ToInt(natType)}};
    }
};

/// The number that a name such as "CT12_SIPID" gives its contact after the group's letters, written as the screens
/// write it, and the rest of the name after the "_". Empty for a name in any other form.
std::optional<std::pair<size_t, std::string_view>> NumberedName(std::string_view name) {
    constexpr size_t kLongestNumber = std::numeric_limits<uint32_t>::digits10;
    size_t digits = 0, number = 0;
    for (; digits < name.size() && digits <= kLongestNumber && IsDigit(name[digits]); ++digits)
        number = number * 10 + static_cast<size_t>(name[digits] - '0');
    if (digits == 0 || digits > kLongestNumber || digits == name.size() || name[digits] != '_' ||
        (digits > 1 && name[0] == '0'))
        return std::nullopt;
    return std::pair(number, name.substr(digits + 1));
}

}  // namespace

std::string ValueOf(const NameValues& data, const std::string& name) {
    const auto found = data.find(name);
    return found == data.end() ? "" : found->second;
}

PeerValues PeerValues::Read(const NameValues& data, const std::string& prefix) {
    // The names that begin with the prefix stand together in the map: one search finds them all.
    PeerFields fields;
    for (auto entry = data.lower_bound(prefix); entry != data.end() && entry->first.starts_with(prefix); ++entry) {
        const std::string_view name = std::string_view(entry->first).substr(prefix.size());
        fields.Take(name, entry->second);
    }
    return fields.Values();
}

std::vector<ListedContact> ReadContactList(const NameValues& data) {
    struct Group {
        const char* prefix;
        std::optional<BuddyState> state;  ///< Empty when each contact brings its own.
    };
    constexpr Group kGroups[] = {{"CT"}, {"IR", BuddyState::Pending}, {"RR", BuddyState::Authorize}};

    std::vector<ListedContact> contacts;
    for (const Group& group : kGroups) {
        // A group's names stand together in the map, though not in the order of their numbers ("CT1_", "CT10_",
        // "CT2_"): one pass takes each value to its contact, where three searches for each contact of a list of
        // thousands cost twice as much. No contact numbered beyond the count of names can come before the first gap.
        const std::string prefix = group.prefix;
        std::vector<PeerFields> numbered;
        for (auto entry = data.lower_bound(prefix); entry != data.end() && entry->first.starts_with(prefix); ++entry) {
            const auto name = NumberedName(std::string_view(entry->first).substr(prefix.size()));
            if (!name || name->first >= data.size()) continue;
            if (numbered.size() <= name->first) numbered.resize(name->first + 1);
            numbered[name->first].Take(name->second, entry->second);
        }
        contacts.reserve(contacts.size() + numbered.size());
        for (const PeerFields& fields : numbered) {
            if (!fields.listed) break;
            contacts.push_back({fields.Values(), group.state.value_or(BuddyStateOf(fields.status))});
        }
    }
    return contacts;
}

}  // namespace ilumerio
