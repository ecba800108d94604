#include "platform/sound/SoundDevice.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/PeriodsUnderWay.h"
#include "platform/sound/SpinResponse.h"
#include "platform/system/Futex.h"
#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// A conversation needs the shortest buffer that works. One-way streams can afford to ride out a busy moment.
constexpr int kConversationBufferedFrames = 1;
constexpr int kOneWayBufferedFrames = 4;

/// Restarts in a row without a single period, after which the device counts as gone.
constexpr int kMaxFruitlessRestarts = 10;

/// A duplex stream serves one captured period with each played one, so capture that fell behind while the stream's
/// thread was held up (on a loaded machine, at the start or after an underrun) stays behind for good: the sound server
/// keeps what the device's buffer cannot hold. With the capture's buffer full, PortAudio's wait for the playback's room
/// finds the capture ready at once, over and over, and the thread spins between its periods for the rest of the call.
/// The share of each period that the thread takes in that wait is told over this many periods (see `SpinResponse`): a
/// stream whose thread keeps spinning is opened anew, which leaves the backlog behind, and its thread stays real-time
/// meanwhile where a reopen is allowed, or leaves real time while the reopens are rationed.
constexpr int kSpinPeriods = 25;

/// A real-time stream thread can spin where no period comes to check it: when the sound server freezes under a duplex
/// stream whose capture is behind, the capture stays ready and the playback gets no room. So its watch looks every
/// half of the check's window, and takes a thread that took more than this share of a processor meanwhile, without a
/// period, out of real time; it gets no further than a window so.
constexpr double kSpinShareWithoutPeriods = SpinResponse::kRealtimeSpinShare;

/// Starting or stopping a stream takes milliseconds; PortAudio itself waits a second for its stream thread to start.
constexpr std::chrono::seconds kPatience{3};

/// A PortAudio call that has taken this long is taken to wait for good. A call of PortAudio's that ran beside another,
/// as one that was merely slow would after this, can crash it, so this is well beyond the patience of any caller.
constexpr std::chrono::seconds kHung{10};

/// PortAudio is safe for no two calls at once, even on two streams: its ALSA host shares the sound server's client
/// library between them, and two streams that restart or stop together call it from two threads. So every call takes
/// this turn. A call can hang for good, though: when the sound server goes while a stream starts, the stream's thread
/// may end holding a lock that the start then waits for. So a call that keeps the turn longer than `kHung` loses it,
/// and the next caller goes on without it; the call that hung gives back nothing when it ends after all.
/// (A lock of its own, since the thread sanitizer cannot follow the timed wait of `std::timed_mutex`.)
class PortAudioTurn {
public:
    using Ticket = uint64_t;

    Ticket Take() {
        std::unique_lock lock(m_Mutex);
        // A holder that keeps it for `kHung` loses it.
        while (m_Taken && std::chrono::steady_clock::now() < m_TakenAt + kHung)
            m_Free.wait_until(lock, m_TakenAt + kHung);
        m_Taken = true;
        m_TakenAt = std::chrono::steady_clock::now();
        return ++m_Holder;
    }

    /// False when the turn had been taken from this holder, which must then treat what it got as given up on.
    bool Give(Ticket ticket) {
        {
            const std::lock_guard lock(m_Mutex);
            if (ticket != m_Holder) return false;
            m_Taken = false;
        }
        m_Free.notify_one();
        return true;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Free;
    bool m_Taken = false;
    std::chrono::steady_clock::time_point m_TakenAt;
    Ticket m_Holder = 0;
};

/// Never destroyed: a call given up may still end, on its own thread, while the process exits.
PortAudioTurn& TheTurn() {
    static auto* const turn = new PortAudioTurn;
    return *turn;
}

/// Empty when the call kept the turn so long that another caller took it.
template <typename Call>
std::optional<PaError> InTurn(Call call) {
    const PortAudioTurn::Ticket ticket = TheTurn().Take();
    const PaError error = call();  // PortAudio throws nothing.
    if (!TheTurn().Give(ticket)) return std::nullopt;
    return error;
}

SoundStatus StatusOf(PaError error) {
    if (error == paNoError) return SoundStatus::Ok;
    return static_cast<SoundStatus>(static_cast<int>(SoundStatus::PortAudioBase) + error - paNotInitialized);
}

void IgnoreAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

/// Once for the process, since it probes every sound card. ALSA and JACK would print a complaint for all they lack.
PaError InitializePortAudio() {
    static const PaError result = [] {
        snd_lib_error_set_handler(IgnoreAlsaComplaint);
        using SetJackHandler = void (*)(void (*)(const char*));
        if (const auto set = reinterpret_cast<SetJackHandler>(dlsym(RTLD_DEFAULT, "jack_set_error_function"))) {
            set([](const char*) {});
        }
        return Pa_Initialize();
    }();
    return result;
}

/// PortAudio lists the sound server as a single device, but lets ALSA's name for one of its sinks or sources through.
class DeviceRequest {
public:
    DeviceRequest(const SoundDeviceInfo& device, int channelCount, double latency)
        : m_Id(device.id), m_Name("pulse:\"" + device.id + "\"") {
        PaAlsa_InitializeStreamInfo(&m_Alsa);
        m_Alsa.deviceString = m_Name.c_str();
        m_Parameters = {paUseHostApiSpecificDeviceSpecification, channelCount, paInt16, latency, &m_Alsa};
    }
    DeviceRequest(const DeviceRequest&) = delete;
    DeviceRequest& operator=(const DeviceRequest&) = delete;

    const PaStreamParameters* Parameters() const { return &m_Parameters; }

    /// Whether the sound server lists the device.
    bool IsIn(const std::vector<SoundDeviceInfo>& devices) const {
        return std::ranges::any_of(devices, [this](const SoundDeviceInfo& device) { return device.id == m_Id; });
    }

private:
    std::string m_Id;
    std::string m_Name;
    PaAlsaStreamInfo m_Alsa{};
    PaStreamParameters m_Parameters{};
};

std::chrono::milliseconds Milliseconds(PaTime seconds) {
    return std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct SoundDevice::Stream {
    enum Event : unsigned { kFinished = 1, kStopping = 2, kClosing = 4 };

    Stream(SoundFormat streamFormat, CaptureCallback onCapture, PlaybackCallback onPlayback)
        : format(streamFormat), capture(std::move(onCapture)), playback(std::move(onPlayback)) {}

    static int OnPeriod(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* times,
                        PaStreamCallbackFlags, void* self) {
        auto& stream = *static_cast<Stream*>(self);
        const PeriodGuard guard(stream);
        const size_t samples = frames * static_cast<size_t>(stream.format.channelCount);
        // PortAudio wants the buffer filled whatever the callback returns; it may hold what was played a buffer ago.
        const auto silence = [&](int result) {
            if (output) std::fill_n(static_cast<int16_t*>(output), samples, int16_t{0});
            return result;
        };
        if (stream.abandoned) return silence(paAbort);
        if (stream.muted) return silence(paContinue);
        if (!stream.threadPrepared.exchange(true)) {
            SetThisThreadName("Sound");
            SetThisThreadPriority(ThreadPriority::TimeCritical);
            stream.wait.NewThread();
            stream.threadId = gettid();
        }
        stream.periodsServed.fetch_add(1, std::memory_order_relaxed);
        // Before the frame is asked for, so that the stream opened anew plays it.
        if (stream.WaitSpins()) return silence(paAbort);
        stream.capturedAt = input && times ? times->inputBufferAdcTime : 0;
        if (input) stream.capture({static_cast<const int16_t*>(input), samples});
        if (output) stream.playback({static_cast<int16_t*>(output), samples});
        if (stream.input && stream.output) stream.wait.leftAt = ThisThreadProcessorSeconds();
        return paContinue;
    }

    /// Whether a duplex stream's thread spins in PortAudio's wait between periods, and should be opened anew (see
    /// `kSpinPeriods`); the thread leaves real time or comes back to it meanwhile. On the stream's own thread.
    bool WaitSpins() {
        if (!input || !output) return false;
        const double entered = ThisThreadProcessorSeconds();
        if (wait.leftAt > 0) wait.spent += entered - wait.leftAt;
        if (++wait.periods < kSpinPeriods) return false;
        // Only for this thread: the watch may have taken out the thread before it, which then ended.
        if (takenOutOfRealtime.exchange(0) == threadId) wait.response.LeftRealtime();
        const int periodFrames = format.samplesPerFrame / format.channelCount;
        const double period = static_cast<double>(periodFrames) / format.clockRate;
        const double share = wait.spent / (period * kSpinPeriods);
        wait.periods = 0;
        wait.spent = 0;
        // Only the thread itself changes its policy, and only when the verdict does.
        switch (wait.response.After(share, SpinResponse::Clock::now())) {
        case SpinResponse::Step::Reopen:
            return true;
        case SpinResponse::Step::LeaveRealtime:
            SetThisThreadTimeCriticalOutOfRealtime();
            break;
        case SpinResponse::Step::BackToRealtime:
            SetThisThreadPriority(ThreadPriority::TimeCritical);
            break;
        case SpinResponse::Step::None:
            break;
        }
        return false;
    }

    /// The processor time a duplex stream's thread takes between its periods, on that thread.
    struct WaitTime {
        double leftAt = 0;  ///< When the last period returned, in the thread's time; 0 on a new thread.
        double spent = 0;
        int periods = 0;
        SpinResponse response;  ///< Kept from thread to thread.

        void NewThread() {
            leftAt = 0;
            spent = 0;
            periods = 0;
            response.NewThread();
        }
    };

    /// Counts the callbacks under way, so that a stream can be abandoned between two of them.
    class PeriodGuard {
    public:
        explicit PeriodGuard(Stream& stream) : m_Stream(stream) { m_Stream.periodsUnderWay.Enter(); }
        PeriodGuard(const PeriodGuard&) = delete;
        PeriodGuard& operator=(const PeriodGuard&) = delete;
        ~PeriodGuard() { m_Stream.periodsUnderWay.Leave(); }

    private:
        Stream& m_Stream;
    };

    static void OnFinished(void* self) { static_cast<Stream*>(self)->Signal(kFinished); }

    void Signal(unsigned event) {
        events.fetch_or(event);
        WakeAll(events);
    }

    /// An open can hang as a start can (see `CallWithPatience`), and is given up the same way. Should it end after
    /// all, the stream it brings is closed at once, since nothing else knows of it.
    PaError Open() {
        const auto late = std::make_shared<PaStream*>(nullptr);  // Only ever seen by the call's own thread.
        const auto opened = CallWithPatience(
            [this, late]() -> std::optional<PaError> {
                PaStream*& stream = *late;
                const auto error = InTurn([&]() -> PaError {
                    if (abandoned) return paTimedOut;  // Given up while it waited for the turn.
                    if (const PaError failed = InitializePortAudio()) return failed;
                    const auto period = static_cast<unsigned long>(format.samplesPerFrame / format.channelCount);
                    return Pa_OpenStream(&stream, input ? input->Parameters() : nullptr,
                                         output ? output->Parameters() : nullptr, format.clockRate, period, paClipOff,
                                         OnPeriod, this);
                });
                if (!stream) return error.value_or(paTimedOut);
                if (!Claim(stream)) return std::nullopt;  // Given up, so closed as the call ends.
                return InTurn([this, stream] {
                    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
                    inputLatency = info->inputLatency;
                    outputLatency = info->outputLatency;
                    return Pa_SetStreamFinishedCallback(stream, OnFinished);
                });
            },
            [late] {
                if (*late) CloseLeftOver(*late);
            });
        return opened.value_or(paTimedOut);
    }

    /// False when the stream has been given up on meanwhile.
    bool Claim(PaStream* stream) {
        const std::lock_guard lock(claimMutex);
        if (abandoned) return false;
        handle = stream;
        return true;
    }

    PaError Start() {
        if (abandoned) return paTimedOut;
        events.fetch_and(~kFinished);
        threadId = 0;  // Its thread is yet to come, and the last one's id may go to another thread meanwhile.
        if (const PaError error = handle ? paNoError : Open()) return error;
        const auto started = CallWithPatience(
            [this, stream = handle] {
                return InTurn([&]() -> PaError { return abandoned ? paTimedOut : Pa_StartStream(stream); });
            },
            [stream = handle] { CloseLeftOver(stream); });
        return started.value_or(paTimedOut);
    }

    /// A stream is never started twice: after its server has gone that would hang, where opening it anew fails.
    /// Without patience, the caller's own caller must have it (see `StopWatching`).
    void Close(bool patient = true) {
        if (Abort(patient)) CloseStopped();
    }

    /// False when there is no stream left to close.
    bool Abort(bool patient) {
        if (abandoned || !handle) return false;
        // A stream given up while its call waited for the turn is closed once that call ends.
        const auto abort = [this, stream = handle] {
            return InTurn([&]() -> PaError {
                if (abandoned) return paTimedOut;
                return Pa_IsStreamStopped(stream) != 0 ? paNoError : Pa_AbortStream(stream);
            });
        };
        if (patient) return CallWithPatience(abort, [stream = handle] { CloseLeftOver(stream); }).has_value();
        if (!abort()) GiveUp();
        return !abandoned;  // Given up meanwhile, or now.
    }

    void CloseStopped() {
        if (!InTurn([stream = handle] { return Pa_CloseStream(stream); })) {
            GiveUp();
            return;
        }
        handle = nullptr;
    }

    /// PortAudio's ALSA host can wait for good on a sound server that has frozen, and also on one that died while the
    /// device was being started, since it then keeps a lock that the start waits for. So a start or a stop that takes
    /// too long, or does not get its turn, is given up, and the stream with it: its callbacks no longer reach ours, and
    /// nothing but the call calls it again. Should the call end after all, it runs `late`, which closes what is left.
    /// Empty then.
    template <typename Call>
    std::optional<PaError> CallWithPatience(Call call, std::function<void()> late) {
        struct Outcome {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool givenUp = false;
            std::optional<PaError> error;
        };
        const auto outcome = std::make_shared<Outcome>();
        std::thread caller([outcome, call, late = std::move(late)] {
            SetThisThreadName("Sound control");
            // The threads that PortAudio and the sound server's client library start here carry the stream's sound
            // between the callbacks and the server, and must keep up with them on a loaded machine.
            SetThisThreadPriority(ThreadPriority::TimeCritical, ToNewThreads::PassedOn);
            const std::optional<PaError> error = call();
            bool givenUp = false;
            {
                const std::lock_guard lock(outcome->mutex);
                outcome->error = error;
                outcome->finished = true;
                givenUp = outcome->givenUp;
                outcome->done.notify_one();
            }
            // Nothing else knows of the stream any more.
            if (givenUp) late();
        });
        // The caller waits for it, and beside busy processors a new ordinary thread would first wait for one.
        MakeThreadRealtime(caller.native_handle(), ToNewThreads::PassedOn);
        std::unique_lock lock(outcome->mutex);
        if (outcome->done.wait_for(lock, kPatience, [&] { return outcome->finished; })) {
            lock.unlock();
            caller.join();
            if (!outcome->error) GiveUp();
            return outcome->error;
        }
        outcome->givenUp = true;
        lock.unlock();
        caller.detach();
        GiveUp();
        return std::nullopt;
    }

    static void CloseLeftOver(PaStream* stream) {
        InTurn([stream] {
            if (Pa_IsStreamStopped(stream) == 0) Pa_AbortStream(stream);
            return Pa_CloseStream(stream);
        });
    }

    /// A stream given up is kept for the life of the process, since PortAudio or a call that hangs may still use it.
    static void Keep(std::unique_ptr<Stream> stream) {
        static auto* const mutex = new std::mutex;
        static auto* const kept = new std::vector<std::unique_ptr<Stream>>;
        const std::lock_guard lock(*mutex);
        kept->push_back(std::move(stream));
    }

    void GiveUp() {
        Abandon();
        const std::lock_guard lock(claimMutex);
        handle = nullptr;
    }

    void Abandon() {
        {
            const std::lock_guard lock(claimMutex);
            abandoned = true;
        }
        periodsUnderWay.AwaitNone();
    }

    /// The watcher stops and closes the stream on its way out, which spares a thread for the call. When that takes too
    /// long, the stream is given up as in `CallWithPatience`, and the watcher with it.
    void StopWatching() {
        Signal(kStopping | kClosing);
        if (AwaitWatcher([this] { return !watching; })) watcher.join();
    }

    /// The callbacks end before the stream is closed. A held stop cuts them off at once and leaves the stream running
    /// until `kClosing`, so that its abort does not keep another stream waiting for its turn.
    void AwaitCallbacksEnded() {
        if (holdClose) {
            muted = true;
            periodsUnderWay.AwaitNone();
            return;
        }
        Signal(kStopping);
        AwaitWatcher([this] { return callbacksEnded; });
    }

    /// False when the watcher took too long and was given up.
    template <typename Condition>
    bool AwaitWatcher(Condition condition) {
        std::unique_lock lock(watchMutex);
        if (watchEnded.wait_for(lock, kPatience, condition)) return true;
        lock.unlock();
        watcher.detach();
        Abandon();
        return false;
    }

    /// On a busy machine PortAudio takes an overrun for a fatal error now and then, and ends the stream. A call's sound
    /// waits for a restart, and the end of a call for the stop: neither should wait for the processor too. Each of the
    /// stop's calls wakes this thread on every answer of the sound server, and beside busy processors an ordinary
    /// thread waits some milliseconds for one at each wake-up, whatever its niceness; so it is time-critical, as the
    /// stream's own threads are. It blocks between its looks and in those calls.
    void Watch() {
        SetThisThreadPriority(ThreadPriority::TimeCritical);
        bool gaveUp = false;
        for (int fruitless = 0; WaitForFailure();) {
            Close();
            fruitless = threadPrepared.exchange(false) ? 0 : fruitless + 1;
            if (abandoned || fruitless == kMaxFruitlessRestarts || !DevicesListed() || Start() != paNoError) {
                gaveUp = true;
                break;
            }
        }
        running = false;
        for (unsigned seen = events; holdClose && (seen & kClosing) == 0; seen = events)
            WaitWhile(events, seen, std::nullopt);
        const bool open = Abort(false);
        if (gaveUp && ended && !IsStopping()) ended();
        {
            const std::lock_guard lock(watchMutex);
            callbacksEnded = true;
            watchEnded.notify_all();
        }
        if (open && !abandoned) CloseStopped();
        const std::lock_guard lock(watchMutex);
        watching = false;
        watchEnded.notify_all();
    }

    /// A stream also ends by itself when its sound server goes. An open on a server that is gone or on its way out can
    /// only fail, or hang until it is given up while it keeps the turn from every other stream; so a stream is opened
    /// again only on devices that a server still lists, and otherwise its end is told at once.
    bool DevicesListed() const { return IsOn(SoundApi::ListAllDevices(OnlyDirection())); }

    /// Empty for a duplex stream.
    std::optional<SoundDirection> OnlyDirection() const {
        if (capture && playback) return std::nullopt;
        return capture ? SoundDirection::Capture : SoundDirection::Playback;
    }

    bool IsOn(const SoundDeviceLists& devices) const {
        return (!input || input->IsIn(devices.capture)) && (!output || output->IsIn(devices.playback));
    }

    /// False when it is time to stop. Meanwhile it keeps a duplex stream's thread from spinning real-time where it
    /// cannot see it itself (see `kSpinShareWithoutPeriods`).
    bool WaitForFailure() {
        const bool duplex = input && output;
        const int periodFrames = format.samplesPerFrame / format.channelCount;
        const auto look = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(0.5 * kSpinPeriods * periodFrames / format.clockRate));
        SpinLook last;
        while (events == 0) {
            WaitWhile(events, 0, duplex ? std::optional(look) : std::nullopt);
            if (duplex) last = LookForSpinWithoutPeriods(last);
        }
        return !IsStopping();
    }

    /// What the watch saw of the stream's thread when it last looked.
    struct SpinLook {
        pid_t thread = 0;
        unsigned periods = 0;
        double seconds = 0;
        std::chrono::steady_clock::time_point at;
    };

    SpinLook LookForSpinWithoutPeriods(const SpinLook& last) {
        SpinLook now{threadId, periodsServed.load(std::memory_order_relaxed), 0, std::chrono::steady_clock::now()};
        const std::optional<double> seconds = ThreadProcessorSeconds(now.thread);
        if (!seconds) return {};  // No period yet, or the thread has ended.
        now.seconds = *seconds;
        const std::chrono::duration<double> since = now.at - last.at;
        if (now.thread == last.thread && now.periods == last.periods &&
            now.seconds - last.seconds > kSpinShareWithoutPeriods * since.count() &&
            SetThreadTimeCriticalOutOfRealtime(now.thread)) {
            takenOutOfRealtime = now.thread;
        }
        return now;
    }

    bool IsStopping() const { return (events & kStopping) != 0; }

    const SoundFormat format;
    const CaptureCallback capture;
    const PlaybackCallback playback;
    EndedCallback ended;
    std::optional<DeviceRequest> input;
    std::optional<DeviceRequest> output;
    PaStream* handle = nullptr;
    PaTime inputLatency = 0;  ///< As the stream was opened.
    PaTime outputLatency = 0;
    PaTime capturedAt = 0;  ///< For the period under way, on its own thread.
    WaitTime wait;
    std::atomic<bool> threadPrepared = false;
    std::atomic<pid_t> threadId = 0;            ///< Of the thread that served the last period.
    std::atomic<unsigned> periodsServed = 0;    ///< By every thread of the stream, for its watch.
    std::atomic<pid_t> takenOutOfRealtime = 0;  ///< By the watch, which that thread is yet to be told.
    std::atomic<bool> running = false;
    std::atomic<bool> abandoned = false;  ///< Left to PortAudio, which may still call it.
    std::mutex claimMutex;                ///< Orders a late open's stream against its being given up.
    PeriodsUnderWay periodsUnderWay;

    /// What the watcher waits for. PortAudio reports the end of an aborted stream from the cancellation of its callback
    /// thread, where the thread sanitizer loses sight of the locks taken, so these are kept without one.
    std::atomic<unsigned> events = 0;
    std::thread watcher;  ///< While it exists, `handle` is its own.
    std::mutex watchMutex;
    std::condition_variable watchEnded;
    bool watching = false;
    bool callbacksEnded = false;
    std::atomic<bool> holdClose = false;  ///< Once stopped, until `kClosing`.
    std::atomic<bool> muted = false;      ///< The callbacks no longer reach ours, while a held stop waits.
};

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() {
    close();
}

SoundStatus SoundDevice::openDuplex(std::string_view captureName, std::string_view playbackName, SoundFormat format,
                                    CaptureCallback capture, PlaybackCallback playback,
                                    const SoundDeviceLists* listed) {
    return open(captureName, playbackName, std::make_unique<Stream>(format, std::move(capture), std::move(playback)),
                listed);
}

SoundStatus SoundDevice::openInput(std::string_view name, SoundFormat format, CaptureCallback capture,
                                   const SoundDeviceLists* listed) {
    return open(name, {}, std::make_unique<Stream>(format, std::move(capture), nullptr), listed);
}

SoundStatus SoundDevice::openOutput(std::string_view name, SoundFormat format, PlaybackCallback playback) {
    return open({}, name, std::make_unique<Stream>(format, nullptr, std::move(playback)));
}

SoundStatus SoundDevice::open(std::string_view captureName, std::string_view playbackName,
                              std::unique_ptr<Stream> stream, const SoundDeviceLists* listed) {
    close();
    const SoundFormat format = stream->format;
    if (format.clockRate <= 0 || format.channelCount <= 0 || format.samplesPerFrame < format.channelCount) {
        return SoundStatus::BadFormat;
    }
    const int period = format.samplesPerFrame / format.channelCount;
    const bool conversation = m_Conversation || (stream->capture && stream->playback);
    const int bufferedFrames = conversation ? kConversationBufferedFrames : kOneWayBufferedFrames;
    const double latency = static_cast<double>(bufferedFrames * period) / format.clockRate;

    SoundStreamInfo info;
    const auto choose = [&](const SoundDeviceLists& devices) {
        if (stream->capture) {
            const auto device = SoundApi::ChooseDevice(devices.capture, captureName, m_PrefixMatch);
            if (!device) return SoundStatus::NoCaptureDevice;
            stream->input.emplace(info.captureDevice = *device, format.channelCount, latency);
        }
        if (stream->playback) {
            const auto device = SoundApi::ChooseDevice(devices.playback, playbackName, m_PrefixMatch);
            if (!device) return SoundStatus::NoPlaybackDevice;
            stream->output.emplace(info.playbackDevice = *device, format.channelCount, latency);
        }
        return SoundStatus::Ok;
    };
    // Each connection to the sound server waits for its process, so the lists come over one, and only those that the
    // stream needs.
    if (const SoundStatus chosen = choose(listed ? *listed : SoundApi::ListAllDevices(stream->OnlyDirection()));
        chosen != SoundStatus::Ok) {
        return chosen;
    }

    stream->ended = m_Ended;
    PaError error = stream->Open();
    // A device chosen from a list may have gone since, as a headset does that is unplugged meanwhile: the name is then
    // that of no device, and the choice is made again from the devices there are now, as it would have been.
    if (error && !stream->abandoned) {
        const SoundDeviceLists now = SoundApi::ListAllDevices(stream->OnlyDirection());
        if (!stream->IsOn(now)) {
            if (const SoundStatus chosen = choose(now); chosen != SoundStatus::Ok) return chosen;
            error = stream->Open();
        }
    }
    if (error) {
        if (stream->abandoned) Stream::Keep(std::move(stream));  // Left to the open that hangs.
        return StatusOf(error);
    }
    info.captureLatency = Milliseconds(stream->inputLatency);
    info.playbackLatency = Milliseconds(stream->outputLatency);
    m_Info = std::move(info);
    m_Stream = std::move(stream);
    return SoundStatus::Ok;
}

SoundStatus SoundDevice::start() {
    if (!m_Stream) return StatusOf(paBadStreamPtr);
    if (isRunning()) return SoundStatus::Ok;
    stop();
    m_Stream->threadPrepared = false;
    m_Stream->events = 0;
    m_Stream->holdClose = false;
    m_Stream->muted = false;
    if (const PaError error = m_Stream->Start()) {
        if (m_Stream->abandoned) Stream::Keep(std::move(m_Stream));  // Left to PortAudio.
        return StatusOf(error);
    }
    m_Stream->running = true;
    m_Stream->watching = true;
    m_Stream->callbacksEnded = false;
    m_Stream->watcher = std::thread(&Stream::Watch, m_Stream.get());
    // Before this thread goes on, though the watch may have run already: a stop lets the watch close the stream and end
    // on its own, and whoever sees this thread go on can then tell whether that close is still under way.
    SetThreadName(m_Stream->watcher.native_handle(), "Sound watch");
    return SoundStatus::Ok;
}

double SoundDevice::capturedAt() const {
    return m_Stream ? m_Stream->capturedAt : 0;
}

void SoundDevice::beginStop(CloseTurn turn) {
    if (!m_Stream || !m_Stream->watcher.joinable()) return;
    if (turn == CloseTurn::Held) m_Stream->holdClose = true;
    m_Stream->Signal(Stream::kStopping);
}

void SoundDevice::endCallbacks() {
    if (m_Stream && m_Stream->watcher.joinable()) m_Stream->AwaitCallbacksEnded();
}

void SoundDevice::beginClose() {
    if (m_Stream && m_Stream->watcher.joinable()) m_Stream->Signal(Stream::kStopping | Stream::kClosing);
}

void SoundDevice::stop() {
    if (!m_Stream || !m_Stream->watcher.joinable()) return;
    m_Stream->StopWatching();
}

void SoundDevice::close() {
    if (!m_Stream) return;
    stop();
    m_Stream->Close();
    if (m_Stream->abandoned) {
        Stream::Keep(std::move(m_Stream));  // By the watcher.
    } else {
        m_Stream.reset();
    }
}

bool SoundDevice::isRunning() const {
    return m_Stream && m_Stream->running && !m_Stream->IsStopping();
}

}  // namespace ilumerio
