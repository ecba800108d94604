/*
 * Conceals losses with spandsp at 8000 Hz and by fading replays of the last good frame at other
 * rates. Both keep state from one call to the next, so an object belongs to one stream, whose good
 * frames go to `save` and whose gaps go to `generate`, in order.
 */
#include "xAudio/mediapath/dsp/Plc.h"

#include <utility>

extern "C" {
#include <spandsp/telephony.h>
// This one needs the first.
#include <spandsp/plc.h>
}

namespace ilumerio {
namespace {

class Plc8k final : public Plc {
public:
    static constexpr int kClockRate = 8000;

    Plc8k() { plc_init(&m_State); }

    void save(Samples frame) override { plc_rx(&m_State, frame.data(), static_cast<int>(frame.size())); }

    void generate(Samples frame) override {
        // The library would straighten its ring with a memcpy whose ranges overlap.
        std::ranges::rotate(m_State.history, m_State.history + std::exchange(m_State.buf_ptr, 0));
        // The ring now starts with its oldest sample and its position is 0, so the library finds
        // nothing left to straighten.
        plc_fillin(&m_State, frame.data(), static_cast<int>(frame.size()));
    }

private:
    plc_state_t m_State{};
};

class ReplayPlc final : public Plc {
public:
    explicit ReplayPlc(size_t samplesPerFrame) : m_Frame(samplesPerFrame) {}

    void save(Samples frame) override {
        std::ranges::copy(frame.first(m_Frame.size()), m_Frame.begin());
        m_Repeats = 0;
    }

    void generate(Samples frame) override {
        // Shifts run from 0 to 14. Zeros must take over after that, because a negative sample
        // shifted right stays at -1 for ever.
        const bool spent = m_Repeats == kMaxRepeats;
        for (size_t i = 0; i < m_Frame.size(); ++i)
            frame[i] = spent ? int16_t{0} : static_cast<int16_t>(m_Frame[i] >> m_Repeats);
        if (!spent) ++m_Repeats;
    }

private:
    static constexpr int kMaxRepeats = 15;

    std::vector<int16_t> m_Frame;
    int m_Repeats = 0;
};

}  // namespace

std::unique_ptr<Plc> CreatePlc(int clockRate, size_t samplesPerFrame) {
    if (clockRate == Plc8k::kClockRate) return std::make_unique<Plc8k>();
    return std::make_unique<ReplayPlc>(samplesPerFrame);
}

}  // namespace ilumerio
