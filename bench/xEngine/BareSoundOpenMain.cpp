// What opening the sound device costs at the least: the milliseconds from opening a PortAudio stream of the default
// microphone and speaker, as a call does, to its first captured frame.

#include "bench/xEngine/CallStream.h"

namespace {

int Listen(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    ilumerio::bench::NotePeriod();
    return paContinue;
}

}  // namespace

int main() {
    return ilumerio::bench::TimeCallStreamStart(
        Listen, [] { return true; }, true);
}
