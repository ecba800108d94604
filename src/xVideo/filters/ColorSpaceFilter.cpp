#include "xVideo/filters/ColorSpaceFilter.h"

#include "xVideo/codec/ColourConversion.h"

namespace ilumerio {

std::optional<graph::Format> ColorSpaceFilter::Connect(const graph::Format& input) {
    if (input.size.IsEmpty() || input.size.width % 2 != 0 || input.size.height % 2 != 0) return std::nullopt;
    switch (input.subtype) {
    case graph::Subtype::Yuy2:
        m_Convert = ConvertYuy2ToI420;
        break;
    case graph::Subtype::Yv12:
        m_Convert = ConvertYv12ToI420;
        break;
    case graph::Subtype::Bgr24:
        m_Convert = ConvertRgb24ToI420;
        break;
    default:
        return std::nullopt;
    }
    m_Input = input;
    return graph::Format{graph::Subtype::I420, input.size, input.rate};
}

void ColorSpaceFilter::Receive(const graph::Sample& sample) {
    if (sample.Data().size() != m_Input.PictureBytes()) return;
    Deliver(graph::Sample(m_Convert(sample.Data(), m_Input.size), sample.time));
}

}  // namespace ilumerio
