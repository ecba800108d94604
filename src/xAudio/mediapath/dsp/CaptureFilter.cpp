/*
 * Runs samples in place through a sixth-order recursive filter whose last six inputs and outputs
 * outlive the call, so consecutive frames join without a seam. A reset is merely flagged by its
 * caller; the processing thread clears both histories itself before the next frame.
 */
#include "xAudio/mediapath/dsp/CaptureFilter.h"

#include <cmath>

namespace ilumerio {
namespace {

constexpr double kOuterTap = 2 * 0.168932542F;
constexpr double kInnerTap = 2 * 0.506797612F;
constexpr std::array<double, 6> kFeedback{1.34080851F,   0.694017828F, -1.27431774F,
                                          -0.388692051F, 0.812725306F, -0.220715016F};

/// In silence the output would decay into denormal numbers, which are very slow.
constexpr double kNegligible = 1e-10;

template <typename History>
void Push(History& history, float value) {
    for (size_t k = history.size() - 1; k > 0; --k)
        history[k] = history[k - 1];
    history[0] = value;
}

}  // namespace

void CaptureFilter::process(Samples samples) {
    if (m_ResetPending.exchange(false)) m_Inputs = m_Outputs = {};
    for (int16_t& sample : samples) {
        // The current sample is not yet pushed, so index 5 lies six samples back. A constant input
        // cancels in both differences.
        double sum = kOuterTap * (sample - double{m_Inputs[5]}) + kInnerTap * (double{m_Inputs[3]} - m_Inputs[1]);
        for (size_t k = kOrder; k-- > 0;)
            sum += kFeedback[k] * m_Outputs[k];
        Push(m_Inputs, sample);
        Push(m_Outputs, static_cast<float>(sum));
        // The history keeps the unclipped value for the feedback.
        sample = Saturate(m_Outputs[0]);
    }
    if (std::ranges::all_of(m_Outputs, [](float output) { return std::abs(output) < kNegligible; })) m_Outputs = {};
}

}  // namespace ilumerio
