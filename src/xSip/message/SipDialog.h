#pragma once

#include <string>

namespace ilumerio {

/// What the requests inside a call are addressed with. The first three texts identify it.
struct SipDialog {
    std::string callId;
    std::string localTag;
    std::string remoteTag;
    std::string localName;     ///< Our From or To value without its tag; known once we have answered the call.
    std::string remoteName;    ///< The peer's, likewise.
    std::string remoteTarget;  ///< The peer's Contact.
    std::string routeSet;
};

}  // namespace ilumerio
