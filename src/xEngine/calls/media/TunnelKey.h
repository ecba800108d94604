#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xEngine/ports/PortAllocator.h"

namespace ilumerio {

/// The name under which a call asks the tunnel for a channel, and by which the answer finds the call again:
/// "P2PMEDIATUNNEL.<call id>.<direction>.<kind>", with ".0" and ".1" appended for the two channels of a pair.
struct TunnelKey {
    std::string callId;
    PortDirection direction = PortDirection::Offer;
    PortKind kind = PortKind::None;

    /// Reads the key of a single channel, or the first of a pair. The call id may hold dots.
    static std::optional<TunnelKey> Parse(std::string_view key);

    std::string First() const;
    std::string Second() const;

    bool operator==(const TunnelKey&) const = default;
};

}  // namespace ilumerio
