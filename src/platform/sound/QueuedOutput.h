#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/sound/SoundDevice.h"

namespace ilumerio {

/// Interleaved PCM as in a WAV file: 8 bits are unsigned, 16 are signed and little-endian.
struct PcmFormat {
    int clockRate = 0;
    int channelCount = 0;  ///< 1 or 2.
    int bitsPerSample = 16;

    int BytesPerSecond() const { return clockRate * channelCount * bitsPerSample / 8; }
    bool operator==(const PcmFormat&) const = default;
};

/// Plays what is queued, and silence when it runs dry. Several may play at once, beside a call.
/// Any thread may call. Destroying it cuts the sound off.
class QueuedOutput {
public:
    /// Null when the format is bad or there is no device. A name that no device has exactly means the first whose name
    /// begins with it, and else the default device. What `first` gives, once the device is open, is queued before it
    /// starts, so that its first period plays it rather than silence; nothing is asked of it when the open fails.
    static std::unique_ptr<QueuedOutput> Open(std::string_view deviceName, PcmFormat format,
                                              const std::function<std::span<const uint8_t>()>& first = {});

    /// For `Open`.
    explicit QueuedOutput(PcmFormat format) : m_Format(format) {}

    /// Takes everything and never waits: a caller paces itself with `BytesPending` or `WaitUntilPending`.
    void Queue(std::span<const uint8_t> bytes);

    /// The bytes that have been heard. It stands still during silence, so it can be the clock of a film.
    uint64_t BytesPlayed() const;

    /// The bytes queued and not heard yet; 0 when drained. About a tenth of a second of them are already inside the
    /// device, so keep a quarter of a second or more pending.
    uint64_t BytesPending() const;

    /// False when the time runs out first.
    bool WaitUntilPending(uint64_t atMost, std::chrono::milliseconds timeout) const;
    bool Drain(std::chrono::milliseconds timeout) const { return WaitUntilPending(0, timeout); }

    void SetPaused(bool paused);

    /// Forgets what the device has not taken yet, as for a seek. It never counts as played.
    void Flush();

    /// Scales this output's samples, 0 to 1; the system's volume is `MixerControl`'s.
    void SetGain(float gain);

    /// The device is gone, and nothing more will be played.
    bool HasFailed() const { return !m_Device.isRunning(); }

    const PcmFormat& Format() const { return m_Format; }

private:
    size_t BytesPerSample() const { return static_cast<size_t>(m_Format.bitsPerSample) / 8; }
    size_t Playable() const;  ///< Half a sample waits for its other half.
    uint64_t Pending() const;
    void Fill(std::span<int16_t> frame);

    const PcmFormat m_Format;

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Progressed;
    std::vector<uint8_t> m_Queue;
    size_t m_ReadPosition = 0;
    std::vector<size_t> m_InDevice;  ///< A ring: the bytes in each period that the device has taken and not played.
    size_t m_Period = 0;
    uint64_t m_Played = 0;
    bool m_Paused = false;
    float m_Gain = 1;

    SoundDevice m_Device;  ///< Last, so that its thread ends first.
};

}  // namespace ilumerio
