#pragma once

#include <string>
#include <vector>

#include "xEngine/contacts/BuddyList.h"
#include "xEngine/events/SignInEvents.h"
#include "xSBC/SbcPeer.h"

namespace ilumerio {

/// Empty when the name is missing.
std::string ValueOf(const NameValues& data, const std::string& name);

/// A user as the web service describes it in a command's data.
struct PeerValues {
    std::string sipId;
    std::string aid;  ///< The key of the user's sign-in.
    PeerNetwork network;

    /// `prefix` picks one of several: "CT0_".
    static PeerValues Read(const NameValues& data, const std::string& prefix = {});
};

struct ListedContact {
    PeerValues peer;
    BuddyState state = BuddyState::Unset;
};

/// The contacts ("CT0_"...), the requests that the user made ("IR0_") and those received ("RR0_"), each up to its
/// first gap.
std::vector<ListedContact> ReadContactList(const NameValues& data);

}  // namespace ilumerio
