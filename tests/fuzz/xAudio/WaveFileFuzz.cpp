// A WAV header, and the rate that it names on its way through the bridge.

#include "xAudio/mediapath/bridge/PortAdapter.h"
#include "xAudio/mediapath/ports/SilenceGenerator.h"
#include "xAudio/mediapath/ports/WaveFile.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFile wave;
    if (WaveFile::Parse({data, size}, wave) != AudioStatus::Ok) return 0;
    SilenceGenerator port({wave.clockRate, 1, SamplesIn(20, wave.clockRate)});
    PortAdapter adapter(port, {}, ResamplerQuality::LargeFilter);
    std::vector<int16_t> samples(adapter.info().samplesPerFrame);
    AudioFrame frame{FrameType::None, samples};
    adapter.getFrame(frame);
    adapter.putFrame(frame);
    return 0;
}
