/*
 * Builds the list of codec, size and rate combinations in which the camera's picture can be sent.
 * The modes of a camera are crossed with the constant sizes and rates, filtered by what each codec
 * admits, and completed with key frame distance and bit rate. If no camera yields a format, a list
 * made without any device takes its place. The order of the tables becomes the order of the
 * result, so a search for the first match on codec and size finds the highest rate.
 */
#include "xVideo/capture/CameraFormats.h"

#include <algorithm>

#include "platform/graph/Camera.h"
#include "xVideo/capture/CaptureDevices.h"

namespace ilumerio {
namespace {

constexpr graph::Size kSizes[] = {{352, 288}, {320, 240}, kQcif, {160, 120}, {128, 96}};
// Reached from 8 frames per second up: 15 would give 4 * 15 = 60 and is cut to 32, while 5 gives
// 20.
constexpr int kMaxGop = 32;
constexpr int kOtherBitRate = 128000;

/// Frame rates, each with its bit rate for 176 x 144.
constexpr std::pair<int, int> kRates[] = {{30, 128000}, {15, 96000}, {10, 64000}, {8, 48000}, {7, 48000}, {5, 32000}};

bool IsCifFamily(graph::Size size) {
    return size.width % kQcif.width == 0;
}

// The H.263 codecs lose 320 x 240 and 160 x 120, whose widths are multiples of 160; H.261 keeps
// just 352 x 288 and 176 x 144. An unknown codec name arrives as None and so contributes no
// format.
bool Admits(VideoCodecType codec, graph::Size size) {
    switch (codec) {
    case VideoCodecType::H263:
    case VideoCodecType::H263Plus:
        return size.width % 160 != 0;
    case VideoCodecType::H261:
        return IsCifFamily(size);
    default:
        return codec != VideoCodecType::None;
    }
}

template <typename Delivers>
std::vector<CameraFormat> FormatsWhere(const std::vector<std::string>& codecNames, Delivers delivers) {
    std::vector<CameraFormat> formats;
    for (const std::string& name : codecNames) {
        const VideoCodecType codec = VideoCodecFromName(name);
        for (const graph::Size size : kSizes)
            for (const auto& [rate, bitRate] : kRates)
                if (Admits(codec, size) && delivers(size, rate)) formats.push_back(FillCameraFormat(codec, size, rate));
    }
    return formats;
}

std::vector<CameraFormat> ProbeCameraFormats(const std::vector<std::string>& codecNames, const CaptureDevice& device) {
    const std::vector<graph::CameraMode> modes = graph::Camera::Formats(device.id);
    return FormatsWhere(codecNames, [&](graph::Size size, int rate) { return TryCaptureFormat(modes, size, rate); });
}

std::vector<CameraFormat> ProbeCameras(const std::vector<std::string>& codecNames, const std::string& cameraName) {
    for (const CaptureDevice& device : ListDevices()) {
        // An empty name matches each entry, so the search goes on until a device yields formats.
        // With a name, the first match decides, even if its list is empty.
        if (!device.entry.starts_with(cameraName)) continue;
        std::vector<CameraFormat> formats = ProbeCameraFormats(codecNames, device);
        if (!formats.empty() || !cameraName.empty()) return formats;
    }
    return {};
}

std::vector<CameraFormat> DefaultCameraFormats(const std::vector<std::string>& codecNames) {
    return FormatsWhere(codecNames, [](graph::Size size, int) { return IsCifFamily(size); });
}

}  // namespace

CameraFormat FillCameraFormat(VideoCodecType codec, graph::Size size, int frameRate) {
    CameraFormat format{codec, size, frameRate, std::min(4 * frameRate, kMaxGop), kOtherBitRate};
    // Whole multiples of 176 x 144, at least one: 352 x 288 counts 4 and gets 4 * 96000 = 384000
    // at 15 frames per second, 320 x 240 counts 3, and 160 x 120 would round to 0.
    const int area = std::max(1, size.width * size.height / (kQcif.width * kQcif.height));
    for (const auto& [rate, bitRate] : kRates)
        if (rate == frameRate) format.bitRate = area * bitRate;
    return format;
}

std::vector<CameraFormat> BuildCameraFormats(const std::vector<std::string>& codecNames,
                                             const std::string& cameraName) {
    std::vector<CameraFormat> formats = ProbeCameras(codecNames, cameraName);
    if (formats.empty()) return DefaultCameraFormats(codecNames);
    if (std::ranges::count(formats, kQcif, &CameraFormat::size) > 0) return formats;

    // Every peer has this size, and the camera's picture can be scaled to it.
    using enum VideoCodecType;
    for (const auto& [rate, bitRate] : kRates)
        for (const VideoCodecType codec : {H264, H263Plus, Mpeg4, H263})
            formats.push_back(FillCameraFormat(codec, kQcif, rate));
    return formats;
}

}  // namespace ilumerio
