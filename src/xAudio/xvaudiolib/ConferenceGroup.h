#pragma once

#include "xAudio/mediapath/bridge/ConferenceBridge.h"

namespace ilumerio {

/// The calls that hear each other, by their slots. For one thread at a time.
class ConferenceGroup {
public:
    static constexpr size_t kMaxMembers = 6;

    explicit ConferenceGroup(ConferenceBridge& bridge) : m_Bridge(bridge) {}

    /// False when the group is full.
    bool join(BridgeSlot slot);
    void leave(BridgeSlot slot);

private:
    ConferenceBridge& m_Bridge;
    std::vector<BridgeSlot> m_Members;
};

}  // namespace ilumerio
