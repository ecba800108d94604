#pragma once

#include "xAudio/mediapath/bridge/ConferenceBridge.h"

namespace ilumerio {

/// Owns a port and its slot on the bridge, and takes it off the bridge before it is destroyed.
template <typename Port>
class BridgedPort {
public:
    BridgedPort() = default;
    BridgedPort(const BridgedPort&) = delete;
    BridgedPort& operator=(const BridgedPort&) = delete;
    ~BridgedPort() { reset(); }

    /// False when the bridge refuses the port, which is then destroyed.
    bool add(ConferenceBridge& bridge, std::unique_ptr<Port> port, PortSetting setting) {
        reset();
        if (bridge.addPort(*port, m_Slot) != AudioStatus::Ok) return false;
        bridge.configurePort(m_Slot, setting);
        m_Bridge = &bridge;
        m_Port = std::move(port);
        return true;
    }

    void reset() {
        if (m_Port) m_Bridge->removePort(m_Slot);
        m_Port.reset();
    }

    explicit operator bool() const { return m_Port != nullptr; }
    Port* operator->() const { return m_Port.get(); }
    BridgeSlot slot() const { return m_Slot; }

private:
    ConferenceBridge* m_Bridge = nullptr;
    std::unique_ptr<Port> m_Port;
    BridgeSlot m_Slot = 0;
};

inline constexpr PortSetting kSourceOnly{.transmit = false, .receive = true};
inline constexpr PortSetting kSinkOnly{.transmit = true, .receive = false};
inline constexpr PortSetting kPortDisabled{.transmit = false, .receive = false};

}  // namespace ilumerio
