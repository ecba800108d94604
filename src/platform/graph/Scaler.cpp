/*
 * Turns one raw picture into another subtype and size with libswscale. A Setup holds the scaling
 * context and a frame for either side, built for one pair of formats and reused until a call
 * brings another pair. A call that passes the length checks copies the packed bytes into the input
 * frame, scales, and copies the output frame into the caller's span.
 */
#include "platform/graph/Scaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/graph/Ffmpeg.h"

namespace ilumerio::graph {

struct Scaler::Setup {
    Setup(const Format& fromFormat, const Format& toFormat)
        : from(fromFormat),
          to(toFormat),
          input(AllocatePicture(from)),
          output(AllocatePicture(to)),
          context(sws_getContext(from.size.width, from.size.height, PixelFormatOf(from.subtype), to.size.width,
                                 to.size.height, PixelFormatOf(to.subtype), SWS_BILINEAR, nullptr, nullptr, nullptr)) {}

    Format from;
    Format to;
    Frame input;
    Frame output;
    Handle<SwsContext, sws_freeContext> context;
};

Scaler::Scaler() {
    SilenceFfmpeg();
}

Scaler::~Scaler() = default;

bool Scaler::Scale(const Format& from, std::span<const uint8_t> picture, const Format& to, std::span<uint8_t> result) {
    // An empty span would match a format whose picture has 0 bytes.
    if (picture.empty() || result.empty()) return false;
    if (picture.size() != from.PictureBytes() || result.size() != to.PictureBytes()) return false;
    if (!m_Setup || m_Setup->from != from || m_Setup->to != to) m_Setup = std::make_unique<Setup>(from, to);
    // A setup that failed stays in place, so the same formats fail here again without another
    // attempt.
    if (!m_Setup->input || !m_Setup->output || !m_Setup->context) return false;

    AVFrame& input = *m_Setup->input;
    AVFrame& output = *m_Setup->output;
    CopyToFrame(from, picture, input);
    if (sws_scale(m_Setup->context.get(), input.data, input.linesize, 0, input.height, output.data, output.linesize) <
        0)
        return false;
    CopyFromFrame(output, to, result);
    return true;
}

}  // namespace ilumerio::graph
