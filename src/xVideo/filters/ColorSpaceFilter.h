#pragma once

#include "platform/graph/Filter.h"

namespace ilumerio {

/// Turns a camera's YUY2, YV12 or RGB pictures into the I420 that the encoder reads.
class ColorSpaceFilter : public graph::Filter {
public:
    std::optional<graph::Format> Connect(const graph::Format& input) override;
    void Receive(const graph::Sample& sample) override;

private:
    graph::Format m_Input;
    std::vector<uint8_t> (*m_Convert)(std::span<const uint8_t>, graph::Size) = nullptr;
};

}  // namespace ilumerio
