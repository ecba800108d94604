#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xUtil/xml/XmlDocument.h"

namespace ilumerio::sip_stack {

inline constexpr std::string_view kPresenceOnline = "Online";
inline constexpr std::string_view kPresenceOffline = "Offline";

/// The printable part of what follows the XML declaration of a NOTIFY's body. Empty without a declaration.
std::optional<XmlDocument> ParseNotifyBody(std::string_view body);

/// The first activity of a PIDF document, or "Offline" when a closed tuple comes before it. Empty when it says neither.
std::string ReadPresenceDocument(std::string_view body);

}  // namespace ilumerio::sip_stack
