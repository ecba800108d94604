/*
 * Finds capture cameras under /dev, tells their modes and opens one for streaming. No list is kept
 * between calls: listing, asking for modes and opening scan the nodes afresh, and the last two
 * find their camera by its id. Modes come from asking the device for sizes in each pixel format of
 * the shared table, then for the rates at those sizes. Opening hands the descriptor to the stream,
 * which owns it from then on.
 */
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/graph/V4l2.h"

namespace ilumerio::graph::v4l2 {
namespace {

/// Assumed of a device that does not tell.
constexpr int kUsualRate = 30;

struct Node {
    CameraInfo info;
    FileDescriptor device;
};

template <size_t N>
std::string TextOf(const uint8_t (&field)[N]) {
    const char* text = reinterpret_cast<const char*>(field);
    // A text that fills the whole field may lack its final zero, so the length is bounded by N.
    return {text, strnlen(text, N)};
}

std::vector<std::string> NodePaths() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
        if (entry.path().filename().string().starts_with("video")) paths.push_back(entry.path());
    // Shorter paths come first, which puts video2 before video10; plain text order would do the
    // opposite.
    std::ranges::sort(paths, {}, [](const std::string& path) { return std::pair(path.size(), path); });
    return paths;
}

/// Opening a node neither takes the camera nor switches it on.
std::vector<Node> OpenCameras() {
    constexpr uint32_t kNeeded = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<Node> nodes;
    for (const std::string& path : NodePaths()) {
        // The descriptor may later serve the stream, where O_NONBLOCK makes taking a buffer fail
        // with EAGAIN instead of waiting.
        FileDescriptor device(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        v4l2_capability about{};
        if (!device || !Control(device, VIDIOC_QUERYCAP, about)) continue;
        // `capabilities` speaks for the whole device, `device_caps` for this node alone. Without
        // the narrower set, a node that only carries metadata could pass for a camera.
        const uint32_t abilities = about.capabilities & V4L2_CAP_DEVICE_CAPS ? about.device_caps : about.capabilities;
        if ((abilities & kNeeded) != kNeeded) continue;

        // One device may hold several cameras, such as an infrared one.
        std::string id = TextOf(about.bus_info);
        // Nodes with the same bus get a plus sign each time the id is taken: "x", "x+", "x++". The
        // ids therefore depend on the sorted order of the paths and on which nodes were accepted
        // before.
        while (std::ranges::any_of(nodes, [&](const Node& node) { return node.info.id == id; }))
            id += '+';
        nodes.push_back({{TextOf(about.card), id}, std::move(device)});
    }
    return nodes;
}

FileDescriptor OpenCamera(const std::string& id) {
    // The descriptor is moved out of the list; those of the other cameras close when the list goes
    // away.
    for (Node& node : OpenCameras())
        if (node.info.id == id) return std::move(node.device);
    return {};
}

bool InSteps(int value, uint32_t least, uint32_t most, uint32_t step) {
    const auto wanted = static_cast<uint32_t>(value);
    // The range test comes first so that the subtraction cannot wrap. From 160 in steps of 16, 640
    // fits because 480 % 16 is 0. A step of 0 counts as 1, which also avoids a division by zero.
    return least <= wanted && wanted <= most && (wanted - least) % std::max(step, 1U) == 0;
}

std::vector<Size> SizesOf(const FileDescriptor& device, uint32_t pixelFormat) {
    std::vector<Size> sizes;
    // The device refuses the first index past its last entry, and that ends the loop.
    for (v4l2_frmsizeenum entry{.pixel_format = pixelFormat}; Control(device, VIDIOC_ENUM_FRAMESIZES, entry);
         ++entry.index) {
        if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({static_cast<int>(entry.discrete.width), static_cast<int>(entry.discrete.height)});
            continue;
        }
        const v4l2_frmsize_stepwise& range = entry.stepwise;
        // A range could yield thousands of sizes, so just the usual ones that fit its steps are
        // offered.
        for (const Size size : kUsualCameraSizes) {
            if (InSteps(size.width, range.min_width, range.max_width, range.step_width) &&
                InSteps(size.height, range.min_height, range.max_height, range.step_height))
                sizes.push_back(size);
        }
    }
    // The stream refuses odd sides when it starts, so such sizes are not offered.
    std::erase_if(sizes, [](Size size) { return size.width % 2 != 0 || size.height % 2 != 0; });
    return sizes;
}

std::ranges::minmax_result<int> RatesOf(const FileDescriptor& device, uint32_t pixelFormat, Size size) {
    std::vector<int> rates;
    for (v4l2_frmivalenum entry{0, pixelFormat, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height)};
         Control(device, VIDIOC_ENUM_FRAMEINTERVALS, entry); ++entry.index) {
        if (entry.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            rates.push_back(RateOf(entry.discrete));
        } else {
            // The shortest interval gives the highest rate. The longest may round to 0, as 10 s
            // does (0.1 pictures a second), and is raised to 1 so that the erasure below does not
            // drop it.
            rates.insert(rates.end(), {RateOf(entry.stepwise.min), std::max(RateOf(entry.stepwise.max), 1)});
        }
    }
    std::erase(rates, 0);
    if (rates.empty()) rates.push_back(kUsualRate);
    return std::ranges::minmax(rates);
}

class Driver : public CameraDriver {
public:
    std::vector<CameraInfo> List() override {
        std::vector<CameraInfo> cameras;
        for (const Node& node : OpenCameras())
            cameras.push_back(node.info);
        return cameras;
    }

    std::vector<CameraMode> Formats(const std::string& id) override {
        std::vector<CameraMode> modes;
        const FileDescriptor device = OpenCamera(id);
        if (!device) return modes;
        for (const auto& [pixelFormat, subtype] : kPixelFormats) {
            for (const Size size : SizesOf(device, pixelFormat)) {
                const auto [least, most] = RatesOf(device, pixelFormat, size);
                modes.push_back({subtype, size, least, most});
            }
        }
        return modes;
    }

    std::unique_ptr<CameraStream> Open(const std::string& id, const Format& format, CameraFault& fault) override {
        FileDescriptor device = OpenCamera(id);
        // Stands for a camera that was not found; StartStream overwrites it when it fails itself.
        // After a success the value has no meaning.
        fault = CameraFault::Missing;
        return device ? StartStream(std::move(device), format, fault) : nullptr;
    }
};

}  // namespace
}  // namespace ilumerio::graph::v4l2

std::shared_ptr<ilumerio::graph::CameraDriver> ilumerio::graph::MakeV4l2Driver() {
    return std::make_shared<v4l2::Driver>();
}
