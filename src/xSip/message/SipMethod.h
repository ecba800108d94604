#pragma once

#include <string_view>

namespace ilumerio {

enum class SipMethod {
    None = 0,
    Register = 1,
    Invite = 2,
    Cancel = 3,
    Bye = 4,
    Options = 5,
    Ack = 6,
    Notify = 7,
    Message = 8,
    Publish = 9,
    Subscribe = 10,
    Info = 11,
    Refer = 12,
    Update = 13,
};

/// Empty for `None`.
std::string_view MethodName(SipMethod method);

/// Upper case only.
SipMethod MethodFromName(std::string_view name);

}  // namespace ilumerio
