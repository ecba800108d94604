// One period of the sound callback in a PCMU call, against the SpeexDSP and G.711 calls alone.

#include <speex/speex_echo.h>

#include "bench/Compare.h"
#include "platform/system/Handle.h"
#include "tests/xAudio/Signals.h"
#include "tests/xAudio/TestStream.h"
#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/mediapath/sound/HardwareGainControl.h"
#include "xAudio/mediapath/sound/SoundChain.h"
#include "xAudio/xvaudiolib/AudioChannel.h"

using namespace ilumerio;

namespace {

size_t g_Allocations = 0;

/// Keeps the last packet, for the benchmark to hand back to the stream.
struct Mirror : MediaTransport {
    // Room reserved up front lets `SendRtp` copy packets of up to 2,000 bytes without allocating,
    // which would otherwise count against the sound callback.
    Mirror() { last.reserve(2000); }
    void Attach(Listener& attached) override { listener = &attached; }
    void SendRtp(ByteView, ByteView packet) override { last.assign(packet.begin(), packet.end()); }
    void SendRtcp(ByteView) override {}

    Listener* listener = nullptr;
    Bytes last;
};

}  // namespace

// Replaces the allocator for the whole program, so library code that uses `new` is counted too;
// direct calls of `malloc` are not.
[[gnu::noinline]] void* operator new(size_t size) {
    ++g_Allocations;
    return std::malloc(size);
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

int main() {
    const test::Signal voice = test::Voice(160 * 500);
    size_t period = 0;
    // Wraps after 500 periods: a count of 501 reads from sample 160 again. Both sides draw on the
    // one counter.
    const auto microphone = [&] { return SampleView(voice).subspan(period++ % 500 * 160, 160); };
    test::Signal speaker(160);

    StreamInfo info = test::PlainInfo();
    // One key for both directions lets the stream decrypt its own packets when the mirror hands
    // them back.
    info.protection = {.rxKey = ToBytes("sixteen letters!"), .txKey = ToBytes("sixteen letters!")};
    info.defaultMediaKey = "0123456789abcdef";
    auto transport = std::make_unique<Mirror>();
    // Taken before the move, which leaves `transport` null.
    Mirror& mirror = *transport;
    Switchboard board;
    AudioChannel channel(board, MediaStream::Create(CodecManager(), info, std::move(transport)));
    channel.playChannel();
    SoundChain chain(board.bridge(), {.echo = {EchoMode::Cancel, 220, 20}, .captureFilter = true});
    HardwareGainControl gain({});
    size_t allocations = 0;
    const auto ours = [&] {
        const size_t before = g_Allocations;
        const SampleView frame = microphone();
        gain.process(frame);
        // `microphone` has already advanced `period`, so a count that was 0 gives 1000.02 here.
        const double capturedAt = 1000.0 + 0.02 * static_cast<double>(period);  // Both in one period.
        chain.onCapture(frame, capturedAt);
        chain.onPlayback(speaker, capturedAt);
        // Added up before the packet goes back, so that allocations on the receiving path are left
        // out.
        allocations += g_Allocations - before;
        mirror.listener->OnRxRtp(mirror.last);
    };

    // 1,760 samples are 220 ms at 8,000 a second, matching the 220 in the chain's echo settings.
    const Handle<SpeexEchoState, speex_echo_state_destroy> echo(speex_echo_state_init(160, 1760));
    test::Signal cleaned(160);
    const auto bare = [&] {
        speex_echo_cancellation(echo.get(), microphone().data(), speaker.data(), cleaned.data());
        // The coded and decoded result is the playback signal that the next pass cancels against.
        for (size_t i = 0; i < cleaned.size(); ++i)
            speaker[i] = g711::kMuLaw.decode(g711::kMuLaw.encode(cleaned[i]));
    };

    bench::Compare("mixing cycle of an encrypted call", "ratio <= 2", ours, bare);
    bench::Report("allocations of ours in the sound callback", static_cast<double>(allocations), 0, "", "ours = 0");
}
