#pragma once

#include <string>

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

}  // namespace ilumerio
