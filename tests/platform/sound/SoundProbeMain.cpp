// Puts the sound layer on a test host. Each run does one thing:
//   list | play DEVICE RATE CHANNELS BITS FILE | record DEVICE FILE [listed] | loop [wait] | mixer DEVICE LEVEL | churn
// "loop wait" starts its stream only when a line comes. "record ... listed" lists the devices, says "listed", and opens
// its stream from that list when a line comes, as a call's second stream is opened from its first one's list. The loop
// answers "streams" with how many streams have served it so far: a stream opened anew serves its periods on a thread of
// its own.

#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>

#include "platform/sound/MixerControl.h"
#include "platform/sound/QueuedOutput.h"
#include "platform/system/Files.h"
#include "xUtil/Bytes.h"

using namespace ilumerio;
using namespace std::chrono_literals;

namespace {

/// Both directions over one connection, as a sign-in lists them, each device with its volume.
int List() {
    const auto [capture, playback] = SoundApi::ListAllDevices();
    for (const SoundDeviceInfo& device : capture)
        std::cout << "in " << device.name << " " << device.volume << "\n";
    for (const SoundDeviceInfo& device : playback)
        std::cout << "out " << device.name << " " << device.volume << "\n";
    return 0;
}

/// Stays paused until a line comes.
int Play(const std::string& device, PcmFormat format, const std::string& path) {
    const auto output = QueuedOutput::Open(device, format);
    if (!output) return 1;
    output->SetPaused(true);
    output->Queue(AsBytes(ReadFile(path).value()));
    std::cout << "paused" << std::endl;
    std::cin.get();
    std::cout << "played " << output->BytesPlayed() << std::endl;
    output->SetPaused(false);
    while (!output->Drain(100ms) && !output->HasFailed()) {
    }
    std::cout << (output->HasFailed() ? "failed " : "drained ") << output->BytesPlayed() << std::endl;
    return 0;
}

/// Answers each line with the stream's state, followed by " ended" once the stream has ended by itself, until the input
/// ends; "stop" and "start" do so first. The device must have been given `ended` before it opened.
std::atomic<bool> ended = false;

SoundStatus Start(SoundDevice& device) {
    const SoundStatus started = device.start();
    std::cout << "started " << static_cast<int>(started) << std::endl;
    return started;
}

int Run(SoundDevice& device, SoundStatus opened, bool waitToStart = false,
        const std::function<int()>& streams = nullptr) {
    std::cout << "opened " << static_cast<int>(opened) << std::endl;
    if (opened != SoundStatus::Ok) return 1;
    if (waitToStart) std::cin.get();
    if (Start(device) != SoundStatus::Ok) return 1;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "stop") device.stop();
        if (line == "start") Start(device);
        if (line == "streams" && streams) {
            std::cout << "streams " << streams() << std::endl;
            continue;
        }
        std::cout << "running " << device.isRunning() << (ended ? " ended" : "") << std::endl;
    }
    device.close();
    return 0;
}

/// Says which device it records once it has opened.
int Record(const std::string& name, const std::string& path, bool fromList) {
    std::ofstream file(path, std::ios::binary);
    std::optional<SoundDeviceLists> listed;
    if (fromList) {
        listed = SoundApi::ListAllDevices();
        std::cout << "listed" << std::endl;
        std::cin.get();
    }
    SoundDevice device;
    const SoundStatus opened = device.openInput(
        name, {16000, 1, 320},
        [&](std::span<const int16_t> frame) {
            file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size_bytes()));
        },
        listed ? &*listed : nullptr);
    if (opened == SoundStatus::Ok) std::cout << "recording " << device.streamInfo().captureDevice.name << std::endl;
    return Run(device, opened);
}

int Loop(bool waitToStart) {
    std::vector<int16_t> last(160);
    std::atomic<int> streams = 0;
    SoundDevice device;
    device.setEndedCallback([] { ended = true; });
    const SoundStatus opened = device.openDuplex(
        "", "", {},
        [&](std::span<const int16_t> frame) {
            // A new thread may well get the id of one that has ended.
            thread_local bool counted = false;
            if (!std::exchange(counted, true)) ++streams;
            std::ranges::copy(frame, last.begin());
        },
        [&](std::span<int16_t> frame) { std::ranges::copy(last, frame.begin()); });
    return Run(device, opened, waitToStart, [&] { return streams.load(); });
}

/// Two threads open, start, let run for a few periods and stop streams over and over, as calls that come and go while
/// the sound server restarts do, until the input ends: a duplex speaker and a microphone of its own, stopped the way a
/// call ends. Each line is answered with how many pairs have opened and started so far.
int Churn() {
    std::atomic<bool> done = false;
    std::atomic<int> opened = 0;
    std::atomic<int> started = 0;
    const auto churn = [&](int seed) {
        for (int round = seed; !done; ++round) {
            SoundDevice speaker;
            SoundDevice microphone;
            if (speaker.openDuplex(
                    "", "", {}, [](std::span<const int16_t>) {},
                    [](std::span<int16_t> frame) { std::ranges::fill(frame, int16_t{0}); }) != SoundStatus::Ok ||
                microphone.openInput("", {}, [](std::span<const int16_t>) {}) != SoundStatus::Ok) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            ++opened;
            if (speaker.start() == SoundStatus::Ok && microphone.start() == SoundStatus::Ok) ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 40));
            microphone.beginStop(SoundDevice::CloseTurn::Held);
            speaker.beginStop();
            microphone.endCallbacks();
            speaker.close();
            microphone.beginClose();
        }
    };
    std::jthread first(churn, 0);
    std::jthread second(churn, 1);
    std::cout << "churning" << std::endl;
    for (std::string line; std::getline(std::cin, line);)
        std::cout << "opened " << opened << " started " << started << std::endl;
    done = true;
    return 0;
}

int Mixer(const std::string& name, int level) {
    const MixerControl mixer(SoundDirection::Playback,
                             SoundApi::FindDevice(SoundDirection::Playback, name, PrefixMatch::Last)->id);
    std::cout << mixer.SetLevel(level) << " " << mixer.Volume().value() << " " << mixer.IsMuted().value() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const auto number = [&](size_t index) { return std::stoi(words.at(index)); };
    if (words.at(0) == "list") return List();
    if (words.at(0) == "play") return Play(words.at(1), {number(2), number(3), number(4)}, words.at(5));
    if (words.at(0) == "record") return Record(words.at(1), words.at(2), words.size() > 3 && words.at(3) == "listed");
    if (words.at(0) == "mixer") return Mixer(words.at(1), number(2));
    if (words.at(0) == "churn") return Churn();
    return Loop(words.size() > 1 && words.at(1) == "wait");
}
