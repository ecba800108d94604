#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/sound/SoundApi.h"

namespace ilumerio {

/// Beside these, a failure of PortAudio is `PortAudioBase` plus its place in PortAudio's list of errors.
enum class SoundStatus {
    Ok = 0,
    NoCaptureDevice = 220200,
    NoPlaybackDevice = 220201,
    BadFormat = 220203,
    PortAudioBase = 268000,
};

/// Samples are signed 16-bit, the channels interleaved.
struct SoundFormat {
    int clockRate = 8000;
    int channelCount = 1;
    int samplesPerFrame = 160;  ///< What each callback carries, all channels together.
};

struct SoundStreamInfo {
    SoundDeviceInfo captureDevice;
    SoundDeviceInfo playbackDevice;

    // As the system estimates them, which errs on the long side.
    std::chrono::milliseconds captureLatency{0};
    std::chrono::milliseconds playbackLatency{0};
};

/// One stream that captures, plays or does both, paced by the device. Several may run at once.
///
/// One thread at a time controls it. The callbacks run on the stream's own thread, must return well within a period
/// (a wait of their own included), and have ended when `stop`, `endCallbacks` or `close` returns. Devices are named
/// as for `SoundApi::FindDevice`, by the last match unless `setPrefixMatch` says otherwise.
class SoundDevice {
public:
    using CaptureCallback = std::function<void(std::span<const int16_t> frame)>;
    using PlaybackCallback = std::function<void(std::span<int16_t> frame)>;
    using EndedCallback = std::function<void()>;

    SoundDevice();
    ~SoundDevice();

    /// In each period the captured frame is handed over first, and then the next one to play is asked for. The devices
    /// are chosen from `listed` where the caller has just asked the sound server for them, as it does for several
    /// streams opened together; each asking is a connection and its round trips. Otherwise the device asks itself.
    SoundStatus openDuplex(std::string_view captureName, std::string_view playbackName, SoundFormat format,
                           CaptureCallback capture, PlaybackCallback playback,
                           const SoundDeviceLists* listed = nullptr);
    SoundStatus openInput(std::string_view name, SoundFormat format, CaptureCallback capture,
                          const SoundDeviceLists* listed = nullptr);
    SoundStatus openOutput(std::string_view name, SoundFormat format, PlaybackCallback playback);

    /// A stream that the system has not started, or stopped, within seconds is given up: the start fails, and so
    /// does every later one until the stream is opened anew. Neither ever hangs.
    SoundStatus start();
    /// Both cut off what the speaker has not played yet, as hanging up does, rather than wait for it.
    void stop();
    /// Whether the stream's thread aborts and closes it at once, or only once `beginClose`, `stop` or `close` comes:
    /// PortAudio takes one call at a time, so a stream that must end first can be let through.
    enum class CloseTurn { AtOnce, Held };

    /// Lets the stream stop on a thread of its own while the caller goes on; `stop` or `close` then waits for it.
    void beginStop(CloseTurn turn = CloseTurn::AtOnce);
    /// Stops and returns once the callbacks have ended, leaving the close to come. After a held `beginStop` it returns
    /// at once, and the stream runs on without reaching them until its close.
    void endCallbacks();
    /// Stops, and closes on the stream's thread while the caller goes on; `stop` or `close` then waits for it.
    void beginClose();
    void close();

    /// False once stopping has begun, and when the stream has ended by itself because the sound server went away.
    bool isRunning() const;

    /// For the streams opened afterwards: called on the stream's watch thread when it has ended by itself and could
    /// not be started again, never after `stop`. It must not block, nor call this device.
    void setEndedCallback(EndedCallback ended) { m_Ended = std::move(ended); }

    /// For the streams opened afterwards.
    void setPrefixMatch(PrefixMatch match) { m_PrefixMatch = match; }

    /// For the streams opened afterwards: a one-way stream that carries half of a conversation buffers as little as a
    /// duplex stream does, where one that only plays or records rides out a busy moment.
    void setConversation(bool conversation) { m_Conversation = conversation; }

    const SoundStreamInfo& streamInfo() const { return m_Info; }

    /// Within a callback, and on its thread: when the first sample captured in its period reached the device, in
    /// seconds on a clock that all streams share; 0 when the system does not tell, or the stream does not capture.
    double capturedAt() const;

private:
    struct Stream;

    SoundStatus open(std::string_view captureName, std::string_view playbackName, std::unique_ptr<Stream> stream,
                     const SoundDeviceLists* listed = nullptr);

    std::unique_ptr<Stream> m_Stream;
    SoundStreamInfo m_Info;
    EndedCallback m_Ended;
    PrefixMatch m_PrefixMatch = PrefixMatch::Last;
    bool m_Conversation = false;
};

}  // namespace ilumerio
