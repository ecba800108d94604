#pragma once

#include <bitset>
#include <memory>
#include <mutex>

#include "xAudio/mediapath/bridge/CaptureRing.h"
#include "xAudio/mediapath/bridge/Mix.h"
#include "xAudio/mediapath/bridge/PortAdapter.h"

namespace ilumerio {

using BridgeSlot = size_t;

/// The microphone and the speaker.
inline constexpr BridgeSlot kMasterSlot = 0;

/// Which ways sound may pass between the bridge and a port.
struct PortSetting {
    bool transmit = true;  ///< To the port. Without it the port is given silence.
    bool receive = true;
};

/// The mixer: every port hears the ports that are connected to it. It is itself the port of the sound device, which
/// puts the microphone's frames and gets the speaker's; each `getFrame` is one mixing cycle for all ports.
///
/// Any thread may call. Ports are called under the bridge's lock. Operations on an empty slot do nothing.
class ConferenceBridge final : public MediaPort {
public:
    static constexpr size_t kMaxPorts = 16;

    explicit ConferenceBridge(const PortFormat& format = {}, ResamplerQuality quality = ResamplerQuality::LargeFilter);

    /// Takes the lowest free slot. `port` must live until it is removed.
    AudioStatus addPort(MediaPort& port, BridgeSlot& slot);

    /// Also ends its connections. The port is not called after this returns.
    void removePort(BridgeSlot slot);

    void configurePort(BridgeSlot slot, PortSetting setting);
    void connectPort(BridgeSlot source, BridgeSlot sink) { setConnection(source, sink, true); }
    void disconnectPort(BridgeSlot source, BridgeSlot sink) { setConnection(source, sink, false); }

    AudioStatus getFrame(AudioFrame& frame) override;
    AudioStatus putFrame(const AudioFrame& frame) override;

private:
    struct ConferencePort {
        Mix mix;
        MediaPort* port = nullptr;  ///< Null for the master; else the adapter, when there is one.
        std::unique_ptr<PortAdapter> adapter;
        PortSetting setting;
        std::bitset<kMaxPorts> listeners;
    };

    void setConnection(BridgeSlot source, BridgeSlot sink, bool connected);
    void updateCaptureRing();
    bool readPort(ConferencePort& source, Samples frame);
    void mixInto(std::bitset<kMaxPorts> listeners, SampleView frame);
    static void writePort(ConferencePort& sink, bool connected, uint64_t timestamp);

    const ResamplerQuality m_Quality;
    CaptureRing m_Captured;
    std::mutex m_Mutex;
    std::array<std::optional<ConferencePort>, kMaxPorts> m_Ports;
};

}  // namespace ilumerio
