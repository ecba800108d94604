// What opening the sound device costs at the least: the milliseconds from opening a PortAudio stream of the default
// microphone and speaker, as a call does, to its first captured frame.

#include <atomic>

#include "bench/xEngine/CallStream.h"

namespace {

std::atomic<bool> heard = false;

int Listen(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    heard = true;
    heard.notify_one();
    return paContinue;
}

}  // namespace

int main() {
    return ilumerio::bench::TimeCallStreamStart(
        Listen, [] { return true; }, [] { heard.wait(false); });
}
