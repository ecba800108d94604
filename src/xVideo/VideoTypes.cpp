/*
 * Looks up codecs and picture sizes in two small constant tables, each searched from the top in
 * both directions, so a new codec or size needs just one new row.
 */
#include "xVideo/VideoTypes.h"

namespace ilumerio {
namespace {

constexpr std::pair<VideoCodecType, std::string_view> kCodecNames[] = {
    {VideoCodecType::H263, "H263"},     {VideoCodecType::H263Plus, "H263-1998"}, {VideoCodecType::H264, "H264"},
    {VideoCodecType::Mpeg4, "MP4V-ES"}, {VideoCodecType::H261, "H261"},
};

// The size 128 x 96, which the camera formats include, has no row here, so it maps to None.
constexpr std::pair<VideoSize, graph::Size> kResolutions[] = {
    {VideoSize::Qcif, kQcif},       {VideoSize::Cif, {352, 288}},   {VideoSize::Qsif, {160, 120}},
    {VideoSize::Qsif2, {320, 240}}, {VideoSize::Qsif4, {640, 480}},
};

}  // namespace

VideoCodecType VideoCodecFromName(std::string_view name) {
    for (const auto& [codec, known] : kCodecNames)
        if (known == name) return codec;
    return VideoCodecType::None;
}

std::string VideoCodecName(VideoCodecType codec) {
    for (const auto& [known, name] : kCodecNames)
        if (known == codec) return std::string(name);
    // A codec without a row, None among them, yields an empty name.
    return {};
}

VideoSize ResolutionIndexOf(graph::Size size) {
    for (const auto& [index, known] : kResolutions)
        if (known == size) return index;
    return VideoSize::None;
}

std::optional<graph::Size> SizeOfResolution(VideoSize index) {
    for (const auto& [known, size] : kResolutions)
        if (known == index) return size;
    return std::nullopt;
}

}  // namespace ilumerio
