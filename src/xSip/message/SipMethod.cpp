#include "xSip/message/SipMethod.h"

#include <algorithm>
#include <array>

namespace ilumerio {
namespace {

/// Indexed by `SipMethod`.
constexpr std::array<std::string_view, 14> kNames = {"",          "REGISTER", "INVITE", "CANCEL",  "BYE",
                                                     "OPTIONS",   "ACK",      "NOTIFY", "MESSAGE", "PUBLISH",
                                                     "SUBSCRIBE", "INFO",     "REFER",  "UPDATE"};

}  // namespace

std::string_view MethodName(SipMethod method) {
    const auto index = static_cast<size_t>(method);
    return index < kNames.size() ? kNames[index] : "";
}

SipMethod MethodFromName(std::string_view name) {
    const auto found = std::ranges::find(kNames, name);
    return found == kNames.end() ? SipMethod::None : static_cast<SipMethod>(found - kNames.begin());
}

}  // namespace ilumerio
