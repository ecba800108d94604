#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <mutex>

#include "xAudio/mediapath/bridge/Mix.h"
#include "xAudio/mediapath/bridge/PortAdapter.h"
#include "xAudio/mediapath/core/FrameWaits.h"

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
/// puts the microphone's frames and gets the speaker's, each direction in its own periods.
///
/// Each `getFrame` is a mixing cycle: it reads every port and writes those that do not hear the microphone. A port
/// that hears the microphone is written by `putFrame`, in the capture period that brought the frame, so a word spoken
/// waits for no speaker on its way to a call. The other sources' mix of each cycle waits for a captured frame to go
/// with, oldest first: a call is sent one frame a period, however the two devices' periods come in turn, and each
/// frame of the other parties of a conference once, in its order. When the microphone stops coming, the mixing cycle
/// writes those ports too.
///
/// The speaker's device plays its frames in turn however late in their period they come, so a mixing cycle that
/// finds no frame from afar since the last one waits a little for it, outside the lock; otherwise a frame that comes
/// just after the period began would wait for the next. For the same reason a port that holds a frame more than the
/// pace of its frames needs, because it fell a period behind them once, lets a silent one go and its cycle waits for
/// the next.
///
/// Any thread may call. Ports are called under the bridge's lock. Operations on an empty slot do nothing.
class ConferenceBridge final : public MediaPort {
public:
    static constexpr size_t kMaxPorts = 16;

    using Clock = std::function<TurnClock::time_point()>;

    /// `clock` tells when each period comes.
    explicit ConferenceBridge(const PortFormat& format = {}, ResamplerQuality quality = ResamplerQuality::LargeFilter,
                              Clock clock = TurnClock::now);

    /// Takes the lowest free slot. `port` must live until it is removed.
    AudioStatus addPort(MediaPort& port, BridgeSlot& slot);

    /// Also ends its connections. The port is not called after this returns.
    void removePort(BridgeSlot slot);

    void configurePort(BridgeSlot slot, PortSetting setting);
    void connectPort(BridgeSlot source, BridgeSlot sink) { setConnection(source, sink, true); }
    void disconnectPort(BridgeSlot source, BridgeSlot sink) { setConnection(source, sink, false); }

    AudioStatus getFrame(AudioFrame& frame) override;
    AudioStatus putFrame(const AudioFrame& frame) override;
    void allowFrameWaits(bool allowed) override { m_Arrivals.allowWaits(allowed); }

private:
    using Slots = std::bitset<kMaxPorts>;

    struct ConferencePort {
        Mix mix;
        MixQueue waiting;           ///< The cycles' mixes of a listener of the microphone, until they are sent.
        MediaPort* port = nullptr;  ///< Null for the master; else the adapter, when there is one.
        std::unique_ptr<PortAdapter> adapter;
        PortSetting setting;
        Slots listeners;
    };

    /// Long enough for a frame sent in a capture period that began with ours; short of the sound queued ahead.
    static constexpr std::chrono::milliseconds kDueFramePatience{10};
    /// Cycles without a frame from afar after which none is waited for: the far end has paused.
    static constexpr int kCyclesToExpectFrames = 2;

    /// Playback periods that may pass without a captured frame before the mixing cycle serves the microphone's
    /// listeners itself: more than one, since two devices' periods do not alternate strictly. They must also have
    /// taken that long: a speaker's stream that catches up plays several periods at once, and the capture that comes
    /// with the last of them may reach the bridge just after it, so that counted alone they would send a frame of
    /// silence beside it.
    static constexpr int kCaptureGrace = 2;
    /// Mixes that may wait for captured frames. More come when the speaker's periods run that far ahead of the
    /// microphone's, with what already waits, or when the playback device runs faster; the oldest then goes alone.
    static constexpr size_t kWaitingMixes = kCaptureGrace + 1;

    void setConnection(BridgeSlot source, BridgeSlot sink, bool connected);
    Slots microphoneListeners() const;
    void awaitDueFrame();
    void noteArrivals();
    bool shedSurplusFrames();
    ConferencePort newPort(MediaPort* port) const;
    bool readPort(ConferencePort& source, Samples frame);
    void mixInto(Slots listeners, SampleView frame);
    void awaitCapture(ConferencePort& sink, uint64_t timestamp);
    void sendWaiting(ConferencePort& sink, uint64_t timestamp);
    static void writePort(MediaPort& sink, Mix& mix, bool connected, uint64_t timestamp);

    bool microphoneStopped();

    const ResamplerQuality m_Quality;
    const Clock m_Clock;
    const TurnClock::duration m_CaptureGraceTime;
    std::mutex m_Mutex;
    std::array<std::optional<ConferencePort>, kMaxPorts> m_Ports;
    int m_CyclesSinceCapture = 0;
    TurnClock::time_point m_CapturedAt;
    FrameArrivals m_Arrivals;
    // Of the mixing cycle's thread.
    uint64_t m_ArrivalsSeen = 0;
    int m_CyclesWithoutArrival = kCyclesToExpectFrames;
    Mix m_Sent;  ///< A mix taken from a queue to be sent.
};

}  // namespace ilumerio
